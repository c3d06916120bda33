// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Any argument vector for reelwise-cli: the bytes cut at each NUL into
// words (the first is the first word after the program's name). It must
// answer with 0, 1 or 2 and never fail otherwise; a usage error names itself
// on standard error and writes nothing else. The roller sensor's commands
// are left out: they wait for a tape's seconds or a port's lines, and open
// the devices they name, which a fuzzer must not (their tests run them).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "fuzz/FuzzCheck.h"

namespace {

constexpr int64_t FuzzTableRows = 1000;  // a whole table is the same rows again

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> arguments(1);  // an empty input is one empty word
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            arguments.emplace_back();
        else
            arguments.back() += static_cast<char>(data[i]);
    }
    for (const char* waits : {"listen", "simulate"}) {
        if (std::find(arguments.begin(), arguments.end(), waits) != arguments.end())
            return 0;
    }
    std::ostringstream out, err;
    int status = -1;
    try {
        status = reelwise::RunCli(arguments, out, err, FuzzTableRows);
    } catch (...) {
        reelwise::fuzz::Fail("an error escaped reelwise-cli");
    }
    reelwise::fuzz::Check(status == 0 || status == 1 || status == 2, "an exit status other than 0, 1 and 2");
    if (status == 2) {
        // Found before anything is written; verify alone meets a log it
        // cannot parse after it has checked part of it.
        reelwise::fuzz::Check(err.str().rfind("reelwise-cli: ", 0) == 0, "a usage error without its reason");
        const bool verifies = std::find(arguments.begin(), arguments.end(), "verify") != arguments.end();
        reelwise::fuzz::Check(verifies || out.str().empty(), "a usage error after part of an answer");
    }
    return 0;
}
