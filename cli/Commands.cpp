// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "cli/Commands.h"

namespace reelwise {

// Each defined in the command's own file.
std::unique_ptr<Command> MakeShowCommand();
// A new command needs its maker declared here and a row in the table below; the makers are plain
// functions, so the table can hold their addresses.
std::unique_ptr<Command> MakeTableCommand();
std::unique_ptr<Command> MakeEdgesCommand();
std::unique_ptr<Command> MakeCalibrateCommand();
std::unique_ptr<Command> MakeLocateCommand();
std::unique_ptr<Command> MakeVerifyCommand();
std::unique_ptr<Command> MakeListenCommand();
std::unique_ptr<Command> MakeSimulateCommand();
std::unique_ptr<Command> MakeDriveCommand();
std::unique_ptr<Command> MakeMarksCommand();

namespace {

// The rows hold function pointers, so no command object exists until a row's make is called. The
// order here is also the order of the names in CommandNames.
constexpr CommandEntry Table[] = {
    {"show", "The state after typing a count into Events and Enter", MakeShowCommand},
    {"table", "One row per count from --from to --to", MakeTableCommand},
    {"edges", "The ends of the mode's range and past them", MakeEdgesCommand},
    {"calibrate", "The roller diameter for a measured run", MakeCalibrateCommand},
    {"locate", "The runs of counts whose display shows a text", MakeLocateCommand},
    {"verify", "Check a counter's CSV log against the model", MakeVerifyCommand},
    {"listen", "Count along with a roller sensor on a port", MakeListenCommand},
    {"simulate", "The lines of a roller sensor for a running tape", MakeSimulateCommand},
    {"drive", "Drive the deck through its board to a place", MakeDriveCommand},
    {"marks", "The Tape window's marks as labels for an audio editor", MakeMarksCommand},
};

}  // namespace

std::span<const CommandEntry> CommandTable()
{
    // The span points at an array that lives as long as the program, so callers may keep it.
    return Table;
}

std::string CommandNames()
{
    std::string names;
    // The comma is put before a name and only once the list holds something: "show", then "show,
    // table", with none left over at the end.
    for (const CommandEntry& entry : Table)
        names += (names.empty() ? "" : ", ") + std::string(entry.name);
    return names;
}

}  // namespace reelwise
