// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "files/FileSystem.h"

namespace reelwise {

// reelwise-cli: the counter from the command line. `arguments` are the
// words after the program's name; `in` is standard input, which `verify -`
// reads; a command's files are read through `files`. Returns the exit
// status: 0; 1 when the counter's own arithmetic fails, `locate` finds
// nothing, `calibrate` no diameter within reach, `verify` a differing row,
// or the answer cannot be written ("cannot write the answer: <reason>" on
// `err`, nothing for a closed pipe); 2 for a usage error (the reason and a
// hint to --help on `err`) and for a log that `verify` cannot read or
// parse. `maxTableRows` is the largest table it writes (a fuzzer keeps it
// small).
struct CliStreams {
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
};
int RunCli(const std::vector<std::string>& arguments, const CliStreams& streams,
           FileSystem& files = FileSystem::Native(), int64_t maxTableRows = 10'000'000);
// With nothing on standard input.
int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
           int64_t maxTableRows = 10'000'000);
int RunCli(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out, std::ostream& err,
           int64_t maxTableRows = 10'000'000);

}  // namespace reelwise
