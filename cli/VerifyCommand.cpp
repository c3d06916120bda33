// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// verify: a counter's CSV log against the model, row by row, each logged
// cell against the text the window shows for the row's count.
#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/Command.h"
#include "cli/CommandLineValues.h"
#include "cli/CsvReader.h"
#include "cli/LogSource.h"
#include "cli/Printable.h"
#include "cli/Sheet.h"
#include "counter/CounterQueries.h"
#include "display/CounterDisplay.h"
#include "files/FileReadBuffer.h"
#include "numbers/NumberText.h"
#include "runtime/Exception.h"

namespace reelwise {
namespace {

// The columns that are checked; any others are the log's own.
enum Column { cEvents, cMetrage, cRawTime, cTime, ColumnCount };
constexpr const char* ColumnNames[ColumnCount] = {"events", "metrage", "raw_time", "time"};

// A logged count: a whole number with an optional sign and blanks around
// it, within 64 bits (the widest register a counter's firmware logs), as
// the events field reads a typed count: the nearest double. Throws the
// reason for any other cell, to be said with its line.
double LoggedCount(std::string_view cell)
{
    std::string_view digits = TrimBlanks(cell);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty())
        throw InputError("the events cell '" + std::string(cell) + "' is no count");
    // The magnitude, up to 2^63 (the lowest count's).
    constexpr uint64_t Largest = uint64_t{1} << 63;
    uint64_t magnitude = 0;
    bool beyond = false;
    for (const char c : digits) {
        if (c < '0' || c > '9')
            throw InputError("the events cell '" + std::string(cell) + "' is no count");
        const auto digit = static_cast<uint64_t>(c - '0');
        beyond = beyond || magnitude > (Largest - digit) / 10;
        magnitude = magnitude * 10 + digit;
    }
    if (beyond || magnitude > Largest - (negative ? 0 : 1))
        throw InputError("the events cell '" + std::string(cell) + "' is a count beyond 64 bits");
    const auto value = static_cast<double>(magnitude);  // the nearest double, as the field reads it
    return negative ? -value : value;
}

class VerifyCommand : public Command {
public:
    void AddOptions(CLI::App& command) override
    {
        command.add_option("file", file_, "The log (- for standard input)")->type_name("FILE")->required();
        AddValue(command, "--max", max_, "N", "Stop after N differences");
    }

    int Run(const CommandContext& c) override
    {
        const int64_t maxDifferences = max_.empty() ? std::numeric_limits<int64_t>::max() : ParseCount(max_, "--max");
        LogSource log(file_, c);
        try {
            return Check(log, maxDifferences, c);
        } catch (const EReadError&) {
            throw InputError(log.Name() + ": cannot be read to its end");
        }
    }

private:
    int Check(LogSource& log, int64_t maxDifferences, const CommandContext& c)
    {
        CsvReader reader(log.Buffer());
        std::vector<std::string_view> cells;
        size_t line = 0;
        const auto refuse = [&](const std::string& why) {
            throw InputError(log.Name() + ", line " + std::to_string(line) + ": " + why);
        };
        if (!reader.Next(cells, line)) {
            if (!reader.Error().empty())
                refuse(reader.Error());
            throw InputError(log.Name() + ": no header line");
        }
        std::optional<size_t> at[ColumnCount];
        for (size_t i = 0; i < cells.size(); ++i) {
            for (int column = 0; column < ColumnCount; ++column) {
                if (TrimBlanks(cells[i]) != ColumnNames[column])
                    continue;
                if (at[column])
                    refuse(std::string("the column '") + ColumnNames[column] + "' twice");
                at[column] = i;
            }
        }
        if (!at[cEvents])
            refuse("no column 'events' in the header");
        const size_t width = cells.size();

        Sheet sheet(c.out, c.csv, {"row", "column", "logged", "expected"});
        int64_t rows = 0, differingRows = 0, differences = 0;
        bool stopped = false;
        while (!stopped && reader.Next(cells, line)) {
            if (cells.size() != width)
                refuse(std::to_string(cells.size()) + " cells where the header has " + std::to_string(width));
            double typed = 0;
            try {
                typed = LoggedCount(cells[*at[cEvents]]);
            } catch (const InputError& notACount) {
                refuse(notACount.what());
            }
            ++rows;
            const CounterTexts texts = DisplayOf(AfterTyping(c.start, typed, c.mode), c.mode);
            const std::string* expected[ColumnCount] = {&texts.events, &texts.metrage, &texts.rawTime, &texts.time};
            bool differs = false;
            for (int column = 0; column < ColumnCount && !stopped; ++column) {
                if (!at[column])
                    continue;
                const std::string_view logged = cells[*at[column]];
                if (TrimBlanks(logged) == TrimBlanks(*expected[column]))
                    continue;
                differs = true;
                // A person's table shows what the log holds, its control
                // characters escaped; CSV carries it as it is.
                sheet.Row({std::to_string(rows), ColumnNames[column], c.csv ? std::string(logged) : Printable(logged),
                           *expected[column]});
                stopped = ++differences >= maxDifferences;
            }
            differingRows += differs ? 1 : 0;
        }
        if (!reader.Error().empty())
            refuse(reader.Error());
        sheet.Flush();
        // The summary goes beside CSV, not into it.
        std::ostream& summary = c.csv ? c.err : c.out;
        summary << rows << (rows == 1 ? " row" : " rows") << " read, " << differingRows
                << (differingRows == 1 ? " row differs" : " rows differ");
        if (stopped)
            summary << "; stopped after " << differences << (differences == 1 ? " difference" : " differences");
        summary << "\n";
        return differences > 0 ? FailureStatus : 0;
    }

    std::string file_, max_;
};

}  // namespace

std::unique_ptr<Command> MakeVerifyCommand()
{
    return std::make_unique<VerifyCommand>();
}

}  // namespace reelwise
