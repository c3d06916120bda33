// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <ostream>
#include <vector>

#include "controls/ErrorDisplay.h"

namespace reelwise {
inline void PrintTo(const ErrorBox& box, std::ostream* out)
{
    *out << "{\"" << box.caption << "\", \"" << box.text << "\"}";
}
}  // namespace reelwise

// Records the error boxes the program shows instead of opening them, for as
// long as it lives.
class ErrorRecorder {
public:
    ErrorRecorder()
        : previous_(reelwise::ErrorDisplay::Install([this](const reelwise::ErrorBox& box) { boxes.push_back(box); }))
    {
    }
    ErrorRecorder(const ErrorRecorder&) = delete;
    ErrorRecorder& operator=(const ErrorRecorder&) = delete;
    ~ErrorRecorder() { reelwise::ErrorDisplay::Install(previous_); }

    std::vector<reelwise::ErrorBox> boxes;

private:
    reelwise::ErrorDisplay::Presenter previous_;
};
