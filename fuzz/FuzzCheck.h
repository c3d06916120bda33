#pragma once

// What a fuzz target does when it finds a fault: say what was expected and
// what came, then abort, so that libFuzzer keeps the input as a crash and
// the replay in the test suite fails on it.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace reelwise::fuzz {

[[noreturn]] inline void Fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz check failed: %s\n", what.c_str());
    std::abort();
}

inline void Check(bool holds, const std::string& what)
{
    if (!holds)
        Fail(what);
}

}  // namespace reelwise::fuzz
