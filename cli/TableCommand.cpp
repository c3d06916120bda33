// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// table: one row per count from --from to --to, each as `show` gives it.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>

#include "cli/Command.h"
#include "cli/CommandLineValues.h"
#include "cli/Sheet.h"
#include "display/CounterDisplay.h"

namespace reelwise {
namespace {

// Turns the typed bounds and step into a row count, refuses a bad span before any output starts,
// then prints the rows in one pass. The option texts stay strings until Run parses them.
class TableCommand : public Command {
public:
    void AddOptions(CLI::App& command) override
    {
        AddValue(command, "--from", from_, "N", "The first count")->required();
        AddValue(command, "--to", to_, "N", "The last count at most")->required();
        AddValue(command, "--every", every_, "N", "The step between rows, 1 or more (1)");
    }

    int Run(const CommandContext& c) override
    {
        const double from = TypedCount(from_, "--from", c.err), to = TypedCount(to_, "--to", c.err);
        const int64_t every = ParseCount(every_, "--every");
        // Written as a negation so that a NaN on either side is refused too.
        if (!(to >= from))
            throw UsageError("--to must not be below --from");
        // Must precede the cast below: it keeps the quotient small enough to convert and the rows
        // within the limit.
        if ((to - from) / static_cast<double>(every) >= static_cast<double>(c.maxTableRows))
            throw UsageError("more than " + std::to_string(c.maxTableRows) +
                             " rows; take a larger --every or a smaller span");
        // The fraction is dropped and the first row added: 0 to 10 by 3 gives 3 + 1 = 4 rows, 0,
        // 3, 6 and 9.
        const auto rows = static_cast<int64_t>((to - from) / static_cast<double>(every)) + 1;
        Sheet sheet(c.out, c.csv, StateHeader);
        // Each count is typed into the same start state, so no row builds on the one before.
        for (int64_t row = 0; row < rows; ++row)
            sheet.StateRow(DisplayOf(AfterTyping(c.start, from + static_cast<double>(row * every), c.mode), c.mode));
        sheet.Flush();
        return 0;
    }

private:
    std::string from_, to_, every_ = "1";
};

}  // namespace

std::unique_ptr<Command> MakeTableCommand()
{
    return std::make_unique<TableCommand>();
}

}  // namespace reelwise
