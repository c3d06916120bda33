// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <memory>
#include <span>
#include <string>

#include "cli/Command.h"

namespace reelwise {

// The commands of reelwise-cli, in the order of its help: each a file of
// its own and a row here, from which the help, the list of commands in
// messages and the dispatch are made.
struct CommandEntry {
    const char* name;
    const char* summary;
    std::unique_ptr<Command> (*make)();
};
std::span<const CommandEntry> CommandTable();

// The names, for a message: "show, table, edges, calibrate, locate, verify".
std::string CommandNames();

}  // namespace reelwise
