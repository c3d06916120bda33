// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// edges: the last counts that the mode keeps, and where one more step lands.
#include <CLI/CLI.hpp>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cli/Command.h"
#include "cli/Sheet.h"
#include "counter/CounterQueries.h"
#include "display/CounterDisplay.h"

namespace reelwise {
namespace {

class EdgesCommand : public Command {
public:
    void AddOptions(CLI::App&) override {}

    int Run(const CommandContext& c) override
    {
        const CountRange kept = KeptCounts(c.start, c.mode);
        const Counter top = AfterTyping(c.start, kept.top, c.mode), bottom = AfterTyping(c.start, kept.bottom, c.mode);
        Counter pastTop = top, pastBottom = bottom;
        pastTop.StepEvents(1, c.mode);      // one ">"
        pastBottom.StepEvents(-1, c.mode);  // one "<"
        const std::pair<const char*, const Counter*> edges[] = {
            {"top", &top}, {"past-top", &pastTop}, {"bottom", &bottom}, {"past-bottom", &pastBottom}};
        // Every row computed before the first is written: a failing one
        // (a speed of 0) leaves no half answer.
        std::vector<std::vector<std::string>> rows;
        for (const auto& [edge, counter] : edges) {
            const CounterTexts texts = DisplayOf(*counter, c.mode);
            rows.push_back({edge, texts.events, texts.metrage, texts.rawTime, texts.time});
        }
        Sheet sheet(c.out, c.csv, {"edge", "events", "metrage", "raw_time", "time"});
        for (const auto& cells : rows)
            sheet.Row(cells);
        sheet.Flush();
        return 0;
    }
};

}  // namespace

std::unique_ptr<Command> MakeEdgesCommand()
{
    return std::make_unique<EdgesCommand>();
}

}  // namespace reelwise
