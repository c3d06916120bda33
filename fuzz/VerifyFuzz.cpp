// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Any bytes as a counter's log for `reelwise-cli verify -`, the first byte
// choosing the mode and the output form. It must answer 0, 1 or 2 and never
// fail otherwise: 2 for a log it cannot parse, with the line it lies on; 0
// and 1 with the summary line, which says whether rows differ.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "fuzz/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char* const modes[] = {"0", "1", "2", "3", "none"};
    std::vector<std::string> arguments = {"verify", "-", "--mode", modes[data[0] % 5]};
    if ((data[0] & 0x80) != 0)
        arguments.emplace_back("--csv");
    std::istringstream in(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    std::ostringstream out, err;
    int status = -1;
    try {
        status = reelwise::RunCli(arguments, in, out, err);
    } catch (...) {
        reelwise::fuzz::Fail("an error escaped verify");
    }
    reelwise::fuzz::Check(status == 0 || status == 1 || status == 2, "an exit status other than 0, 1 and 2");
    const std::string summary = (data[0] & 0x80) != 0 ? err.str() : out.str();
    if (status == 2) {
        reelwise::fuzz::Check(err.str().rfind("reelwise-cli: standard input", 0) == 0, "a log refused without where");
    } else {
        reelwise::fuzz::Check(summary.find(" read, ") != std::string::npos, "no summary line");
        reelwise::fuzz::Check((status == 0) == (summary.find(", 0 rows differ") != std::string::npos),
                              "a status that the summary does not say");
    }
    return 0;
}
