// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// locate: the runs of counts whose time display shows a text.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/Printable.h"
#include "cli/Sheet.h"
#include "counter/CounterQueries.h"

namespace reelwise {
namespace {

// Hands the typed text, with the context's counter and mode, to LocateTime and writes each run of
// counts it returns as a row of first and last count. Finding no run is a failure with a message
// on the error stream, not an empty table.
class LocateCommand : public Command {
public:
    void AddOptions(CLI::App& command) override
    {
        AddValue(command, "--time", time_, "TEXT", "The time display's text, such as ' 1.02.03'")->required();
    }

    int Run(const CommandContext& c) override
    {
        const std::vector<CountRun> runs = LocateTime(c.start, c.mode, time_);
        // Checked before the Sheet exists, so that a search without a hit puts nothing on the
        // output.
        if (runs.empty()) {
            c.err << "reelwise-cli: no count between the range's ends shows '" << Printable(time_) << "'\n";
            return FailureStatus;
        }
        Sheet sheet(c.out, c.csv, {"first", "last"});
        for (const CountRun& run : runs)
            sheet.Row({std::to_string(run.first), std::to_string(run.last)});
        sheet.Flush();
        return 0;
    }

private:
    std::string time_;
};

}  // namespace

std::unique_ptr<Command> MakeLocateCommand()
{
    return std::make_unique<LocateCommand>();
}

}  // namespace reelwise
