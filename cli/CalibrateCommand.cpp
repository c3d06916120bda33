// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// calibrate: the roller diameter for which a counted run gives the metrage
// nearest a measured length or playing time; the run's events given, or
// read from a log of listen between two counts or two times.
#include <CLI/CLI.hpp>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/CommandLineValues.h"
#include "cli/LogSource.h"
#include "cli/LoggedRun.h"
#include "cli/Sheet.h"
#include "counter/CounterFigures.h"
#include "display/CounterDisplay.h"
#include "display/FieldDesign.h"
#include "numbers/NumberText.h"
#include "tape/RunCalibration.h"

namespace reelwise {
namespace {

// The metrage's text without the field's cap: the metrage the difference
// is computed from (the field shows at most 100000 m).
std::string TrueMetrageText(int64_t metrage)
{
    return NumberToText(MetrageInMetres(metrage), ffFixed, 18, MetrageFieldDesign.digits);
}

// An exact decimal of value / scale, scale 1 or 100: "-12.34".
std::string ScaledText(int64_t value, int64_t scale)
{
    // The sign is taken off first, because the whole part alone can lose it: -5 at scale 100 has
    // the whole part 0 and must come out as "-0.05".
    const bool negative = value < 0;
    // Negated as unsigned, since the lowest int64_t has no positive counterpart and a signed
    // negation would overflow.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / static_cast<uint64_t>(scale));
    if (scale == 100) {
        const uint64_t cents = magnitude % 100;
        // Below ten the cents need a leading zero: 1205 gives "12.05", not "12.5".
        text += (cents < 10 ? ".0" : ".") + std::to_string(cents);
    }
    return text;
}

// AddOptions binds the option texts to this object, the parse in RunCli fills them, and Run then
// checks and converts them. The object must therefore outlive the parse.
class CalibrateCommand : public Command {
public:
    void AddOptions(CLI::App& command) override
    {
        AddValue(command, "--events", events_, "N", "The counted events, 1 or more");
        AddValue(command, "--log", log_, "LOG", "Count the events in a log of listen --csv instead\n(- for standard input)");
        AddValue(command, "--from-count", fromCount_, "N", "The run in the log starts at the board's count N");
        AddValue(command, "--to-count", toCount_, "N", "... and ends at count N");
        AddValue(command, "--from-time", fromTime_, "S", "The run starts at the first count from S seconds");
        AddValue(command, "--to-time", toTime_, "S", "... and ends at the last count up to S seconds");
        AddValue(command, "--metres", metres_, "M", "The measured length of tape, in metres");
        AddValue(command, "--seconds", seconds_, "S", "The measured playing time at --speed");
    }

    int Run(const CommandContext& c) override
    {
        // Equal emptiness means both were given or neither, and both cases are refused.
        if (events_.empty() == log_.empty())
            throw UsageError("give one of --events and --log");
        if (log_.empty() && !(fromCount_ + toCount_ + fromTime_ + toTime_).empty())
            throw UsageError("--from-count, --to-count, --from-time and --to-time choose a run in a --log");
        // Without --events this parses an empty text, and the log's count replaces the result.
        // Past the checks below, events holds a value from 1 to 2147483647, so it is dereferenced
        // freely from there on. The log is read before the length options are checked, so a fault
        // in it is reported first.
        std::optional<int64_t> events = ParseDecimal(events_, 0);
        if (!log_.empty())
            events = EventsOfLog(c);
        else if (!events || *events < 1 || *events > std::numeric_limits<int32_t>::max())
            throw UsageError("--events: '" + events_ + "' is no whole count from 1 to 2147483647");
        if (metres_.empty() == seconds_.empty())
            throw UsageError("give one of --metres and --seconds");
        // The known length is target / scale micrometres.
        int64_t target = 0, scale = 1;
        RunCalibration found;
        if (!metres_.empty()) {
            target = ParseMetres(metres_);
            found = CalibrateFromRun(*events, target, c.start.FDiameter);
        } else {
            // T s at FSpeed (10 um/s) is T * 1000 * FSpeed / 100 um.
            const std::optional<int64_t> milliseconds = ParseDecimal(seconds_, 3);
            // The division bounds the time so that the product with FSpeed below still fits in
            // int64_t.
            if (!milliseconds || *milliseconds <= 0 ||
                *milliseconds > std::numeric_limits<int64_t>::max() / c.start.FSpeed)
                throw UsageError("--seconds: '" + seconds_ + "' is no positive time with at most three decimals");
            // Kept in hundredths of a micrometre, so nothing is rounded away: 1 ms at 19.05 cm/s
            // (FSpeed 19050) is 19050 / 100 = 190.5 um.
            target = *milliseconds * c.start.FSpeed;
            scale = 100;
            found = CalibrateFromTimedRun(*events, *milliseconds, c.start.FSpeed, c.start.FDiameter);
        }
        const std::string diameter = FieldText(DiameterInMillimetres(found.newDiameter), DiameterFieldDesign);
        // Out of reach, only the error stream is written to: the nearest end is named there and no
        // sheet is begun.
        if (!found.withinReach) {
            c.err << "reelwise-cli: no roller diameter from 0.001 to 65535 mm comes within one step of that; the "
                     "nearest end is "
                  << diameter << " mm, which gives " << TrueMetrageText(found.newMetrage) << " m\n";
            return FailureStatus;
        }
        std::vector<std::string> header = {"diameter", "metrage", "difference_um"};
        // The metrage is raised to the target's scale before subtracting, so the difference is
        // exact. A metrage of 191 um against a target of 19050 at scale 100 gives 19100 - 19050 =
        // 50, printed as "0.50"; a positive figure means the metrage exceeds the known length.
        std::vector<std::string> row = {diameter, TrueMetrageText(found.newMetrage),
                                        ScaledText(found.newMetrage * scale - target, scale)};
        // Header and row grow together at the front, so the columns stay aligned.
        if (!log_.empty()) {
            header.insert(header.begin(), "events");
            row.insert(row.begin(), std::to_string(*events));
        }
        Sheet sheet(c.out, c.csv, header);
        sheet.Row(row);
        sheet.Flush();
        return 0;
    }

private:
    // The events of the run that the log holds between the bounds given:
    // their magnitude, for a run back calibrates as well.
    int64_t EventsOfLog(const CommandContext& c) const
    {
        // Each sum counts the bounds given for one end. A start by count with an end by time is
        // accepted, and either end may be left open.
        if (!fromCount_.empty() + !fromTime_.empty() > 1 || !toCount_.empty() + !toTime_.empty() > 1)
            throw UsageError("give a run's start and end by a count or by a time, each once");
        RunBounds bounds;
        bounds.fromCount = WholeCount(fromCount_, "--from-count");
        bounds.toCount = WholeCount(toCount_, "--to-count");
        bounds.fromMilliseconds = Milliseconds(fromTime_, "--from-time");
        bounds.toMilliseconds = Milliseconds(toTime_, "--to-time");
        LogSource log(log_, c);
        const LoggedRun run = ReadLoggedRun(log.Buffer(), log.Name(), bounds);
        // The sign is dropped only here; the error below shows the signed figure. A run of -840
        // events calibrates as 840, while one that ends where it began gives 0 and is refused.
        // That is an InputError, which RunCli reports without the hint to --help.
        const int64_t events = run.events < 0 ? -run.events : run.events;
        if (events < 1 || events > std::numeric_limits<int32_t>::max())
            throw InputError(log.Name() + ": the run from count " + std::to_string(run.firstCount) + " to " +
                             std::to_string(run.lastCount) + " moved " + std::to_string(run.events) +
                             " events, none to calibrate from (1 to 2147483647)");
        return events;
    }

    static std::optional<int64_t> WholeCount(const std::string& text, const char* option)
    {
        // The explicit optional gives both branches of the conditional a common type; nullopt and
        // a plain number have none.
        return text.empty() ? std::nullopt : std::optional<int64_t>(ParseWholeCount(text, option));
    }

    static std::optional<int64_t> Milliseconds(const std::string& text, const char* option)
    {
        // An absent bound returns early, so that a malformed one, for which ParseDecimal also
        // yields no value, is refused below instead of passing for an open end. "2.5" becomes
        // 2500.
        if (text.empty())
            return std::nullopt;
        const std::optional<int64_t> milliseconds = ParseDecimal(text, 3);
        if (!milliseconds)
            throw UsageError(std::string(option) + ": '" + text + "' is no time in seconds with at most three decimals");
        return milliseconds;
    }

    // Kept as typed: an empty text stands for an option not given, which a number could not tell
    // from 0, and the messages can quote the user's own words.
    std::string events_, metres_, seconds_, log_, fromCount_, toCount_, fromTime_, toTime_;
};

}  // namespace

std::unique_ptr<Command> MakeCalibrateCommand()
{
    return std::make_unique<CalibrateCommand>();
}

}  // namespace reelwise
