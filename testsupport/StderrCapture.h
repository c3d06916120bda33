// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <iostream>
#include <sstream>
#include <string>

// What the code under test writes to std::cerr while this lives, kept
// instead of shown. Standard C++ alone: the stream's buffer is swapped.
class StderrCapture {
public:
    StderrCapture() : saved_(std::cerr.rdbuf(text_.rdbuf())) {}
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;
    ~StderrCapture() { std::cerr.rdbuf(saved_); }

    std::string Text() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* saved_;
};
