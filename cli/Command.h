// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <istream>
#include <ostream>
#include <stdexcept>
#include <string>

#include "counter/Counter.h"
#include "files/FileSystem.h"

namespace CLI {
class App;
class Option;
}

namespace reelwise {

// reelwise-cli's exit statuses beside 0.
inline constexpr int FailureStatus = 1;  // no answer: the counter failed, nothing found, a difference
inline constexpr int UsageStatus = 2;    // the command line, or a file, cannot be taken

// A word of the command line that is no value the command can take:
// status 2, its reason and a hint to --help on standard error.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file that a command cannot read or parse: status 2, like a usage
// error, but without the hint to --help.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The answer could not be written (a full disk, a closed pipe): the
// system's error number.
struct AnswerNotWritten {
    int error;
};

// What every command works on: the counter as the common options set it
// up, and the program's streams.
struct CommandContext {
    Counter start;  // reset, with the diameter and the speed taken over as the window takes them
    int mode;       // the mode selector's index, -1 for none
    bool csv;       // RFC 4180 CSV instead of aligned rows
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    FileSystem& files;     // where a command's files are read
    int64_t maxTableRows;  // the largest table a command writes
    // --speed and --diameter typed, not their defaults: a command that
    // reads a settings file takes the file's values for those not typed.
    bool speedGiven;
    bool diameterGiven;
};

// One command of reelwise-cli: the options of its own, bound to its own
// members when the command line is read, and what it does with them. Its
// name and summary stand in the table of commands (Commands.cpp).
class Command {
public:
    Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
    virtual ~Command() = default;

    virtual void AddOptions(CLI::App& command) = 0;
    // The exit status; throws UsageError, InputError, AnswerNotWritten or
    // the counter's own errors.
    virtual int Run(const CommandContext& context) = 0;
};

// Adds an option that takes one value, kept as typed for the command to read
// strictly. Given twice, it is refused (not silently overridden): a person
// means one value, and the tool does not guess which.
//   AddValue(command, "--events", events_, "N", "The typed count")->required();
CLI::Option* AddValue(CLI::App& command, const char* name, std::string& into, const char* type, const char* what);

}  // namespace reelwise
