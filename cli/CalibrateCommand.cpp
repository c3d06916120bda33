// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// calibrate: the roller diameter for which a counted run gives the metrage
// nearest a measured length or playing time.
#include <CLI/CLI.hpp>

#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "cli/Command.h"
#include "cli/CommandLineValues.h"
#include "cli/Sheet.h"
#include "counter/CounterFigures.h"
#include "counter/CounterQueries.h"
#include "display/CounterDisplay.h"
#include "display/FieldDesign.h"
#include "numbers/NumberText.h"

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
    const bool negative = value < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / static_cast<uint64_t>(scale));
    if (scale == 100) {
        const uint64_t cents = magnitude % 100;
        text += (cents < 10 ? ".0" : ".") + std::to_string(cents);
    }
    return text;
}

class CalibrateCommand : public Command {
public:
    void AddOptions(CLI::App& command) override
    {
        AddValue(command, "--events", events_, "N", "The counted events, 1 or more")->required();
        AddValue(command, "--metres", metres_, "M", "The measured length of tape, in metres");
        AddValue(command, "--seconds", seconds_, "S", "The measured playing time at --speed");
    }

    int Run(const CommandContext& c) override
    {
        const std::optional<int64_t> events = ParseDecimal(events_, 0);
        if (!events || *events < 1 || *events > std::numeric_limits<int32_t>::max())
            throw UsageError("--events: '" + events_ + "' is no whole count from 1 to 2147483647");
        if (metres_.empty() == seconds_.empty())
            throw UsageError("give one of --metres and --seconds");
        int64_t target = 0, scale = 1;
        if (!metres_.empty()) {
            target = ParseMetres(metres_);
        } else {
            // T s at FSpeed (10 um/s) is T * 1000 * FSpeed / 100 um.
            const std::optional<int64_t> milliseconds = ParseDecimal(seconds_, 3);
            if (!milliseconds || *milliseconds <= 0 ||
                *milliseconds > std::numeric_limits<int64_t>::max() / c.start.FSpeed)
                throw UsageError("--seconds: '" + seconds_ + "' is no positive time with at most three decimals");
            target = *milliseconds * c.start.FSpeed;
            scale = 100;
        }
        const Calibration found = CalibrateDiameter(static_cast<int32_t>(*events), target, scale);
        const std::string diameter = FieldText(DiameterInMillimetres(found.diameter), DiameterFieldDesign);
        if (!found.withinReach) {
            c.err << "reelwise-cli: no roller diameter from 0.001 to 65535 mm comes within one step of that; the "
                     "nearest end is "
                  << diameter << " mm, which gives " << TrueMetrageText(found.metrage) << " m\n";
            return FailureStatus;
        }
        Sheet sheet(c.out, c.csv, {"diameter", "metrage", "difference_um"});
        sheet.Row({diameter, TrueMetrageText(found.metrage), ScaledText(found.metrage * scale - target, scale)});
        sheet.Flush();
        return 0;
    }

private:
    std::string events_, metres_, seconds_;
};

}  // namespace

std::unique_ptr<Command> MakeCalibrateCommand()
{
    return std::make_unique<CalibrateCommand>();
}

}  // namespace reelwise
