// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

// What a fuzz target does when it finds a fault: say what was expected and
// what came, then abort, so that libFuzzer keeps the input as a crash and
// the replay in the test suite fails on it.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace reelwise::fuzz {

[[noreturn]] inline void Fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

// Checks a property. The description is a text or a function that forms
// one, called only when the property fails: passing checks cost nothing,
// which keeps the fuzzer's runs fast.
template <class Describe>
void Check(bool holds, Describe&& describe)
{
    if (holds)
        return;
    if constexpr (std::is_invocable_v<Describe>)
        Fail(describe());
    else
        Fail(std::string(describe));
}

}  // namespace reelwise::fuzz
