// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// show: the state after typing a count into Events and pressing Enter.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "cli/Command.h"
#include "cli/CommandLineValues.h"
#include "cli/Sheet.h"
#include "display/CounterDisplay.h"

namespace reelwise {
namespace {

class ShowCommand : public Command {
public:
    void AddOptions(CLI::App& command) override
    {
        AddValue(command, "--events", events_, "N", "The typed count")->required();
    }

    int Run(const CommandContext& c) override
    {
        const double typed = TypedCount(events_, "--events", c.err);
        Sheet sheet(c.out, c.csv, StateHeader);
        sheet.StateRow(DisplayOf(AfterTyping(c.start, typed, c.mode), c.mode));
        sheet.Flush();
        return 0;
    }

private:
    std::string events_;
};

}  // namespace

std::unique_ptr<Command> MakeShowCommand()
{
    return std::make_unique<ShowCommand>();
}

}  // namespace reelwise
