// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "cli/LoggedRun.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <vector>

#include "cli/Command.h"
#include "cli/CommandLineValues.h"
#include "cli/CsvReader.h"
#include "cli/Printable.h"
#include "counter/Counter.h"
#include "sensor/SensorCounter.h"

namespace reelwise {
namespace {

// Turns a log into one run's events and its first and last counts. The header row tells where the
// columns are, then each row's count goes through a SensorCounter, whose movements add up in a
// position. The run's events are the position at its last row less that at its start. Rows before
// the start are fed too, so that the sensor has the count before it.
std::optional<size_t> ColumnOf(const std::vector<std::string_view>& header, std::string_view name)
{
    const auto found = std::find(header.begin(), header.end(), name);
    return found == header.end() ? std::nullopt : std::optional<size_t>(static_cast<size_t>(found - header.begin()));
}

}  // namespace

LoggedRun ReadLoggedRun(std::streambuf& log, const std::string& name, const RunBounds& bounds)
{
    CsvReader reader(log);
    std::vector<std::string_view> cells;
    size_t line = 0;
    const auto fail = [&](const std::string& why) { return InputError(Printable(name) + ": " + why); };
    if (!reader.Next(cells, line))
        throw fail(reader.Error().empty() ? "no log: it is empty" : reader.Error());
    const std::optional<size_t> countColumn = ColumnOf(cells, "count");
    const std::optional<size_t> arrivalColumn = ColumnOf(cells, "arrival");
    if (!countColumn)
        throw fail("no \"count\" column: a log of reelwise-cli listen --csv has one");
    if ((bounds.fromMilliseconds || bounds.toMilliseconds) && !arrivalColumn)
        throw fail("no \"arrival\" column for a time");

    // The tape's movement as the counter takes each count; no mode wraps it.
    Counter counter;
    SensorCounter sensor;
    int64_t position = 0;
    std::optional<int64_t> start;  // the position where the run starts
    std::optional<LoggedRun> run;
    while (reader.Next(cells, line)) {
        const std::string where = " on line " + std::to_string(line);
        if (*countColumn >= cells.size())
            throw fail("no count" + where);
        const std::string_view cell = cells[*countColumn];
        int64_t count = 0;
        const auto [end, error] = std::from_chars(cell.data(), cell.data() + cell.size(), count);
        // The number must fill the cell: "12x" parses as 12 but stops at the x, and an empty cell
        // gives an error.
        if (error != std::errc() || end != cell.data() + cell.size())
            throw fail("'" + Printable(std::string(cell)) + "' is no count" + where);
        std::optional<int64_t> milliseconds;
        if (arrivalColumn && *arrivalColumn < cells.size())
            milliseconds = ParseDecimal(cells[*arrivalColumn], 3);
        sensor.Take(count, counter, -1);
        // Held where no log's run reaches, so that no log overflows it.
        position = std::clamp<int64_t>(position + sensor.Moved(), -(int64_t{1} << 62), int64_t{1} << 62);
        if (!start) {
            // A start count goes before a start time where both are given; a row without a
            // readable time cannot start a run by time.
            const bool here = bounds.fromCount ? count == *bounds.fromCount
                              : bounds.fromMilliseconds ? milliseconds && *milliseconds >= *bounds.fromMilliseconds
                                                        : true;
            if (!here)
                continue;
            start = position;
            run = LoggedRun{0, count, count};
            continue;
        }
        // The row past the end time is left out, while the end count's row is taken in before the
        // loop stops.
        if (bounds.toMilliseconds && (!milliseconds || *milliseconds > *bounds.toMilliseconds))
            break;
        // Measured from the start each time, so a tape running back lowers it: after 101, count
        // 150 gives 49 events, then 149 gives 48.
        run->events = position - *start;
        run->lastCount = count;
        if (bounds.toCount && count == *bounds.toCount)
            break;
    }
    // Next also returns false on a reading error, told here before a missing start or end that it
    // may have caused.
    if (!reader.Error().empty())
        throw fail(reader.Error());
    if (!run)
        throw fail("the run's start is not in the log");
    // An end time needs no such check: a log that stops earlier ends the run at its last row.
    if (bounds.toCount && run->lastCount != *bounds.toCount)
        throw fail("the run's end, count " + std::to_string(*bounds.toCount) + ", is not in the log after its start");
    return *run;
}

}  // namespace reelwise
