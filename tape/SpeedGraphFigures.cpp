// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "tape/SpeedGraphFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tape/TapeTexts.h"

namespace reelwise {
namespace {

constexpr int MostTicks = 5;          // a step no smaller than the range's fifth: 3 to 6 ticks
constexpr double Spare = 0.1;         // of the axis' height, above and below what it shows
constexpr double LeastShare = 0.01;   // of the speed: the least height of the speeds' axis
constexpr double LeastSpeed = 100;    // um/s, 0.01 cm/s: the least height about a standstill

// The smallest of 1, 2 and 5 times a power of ten that is at least
// range / MostTicks.
double RoundStep(double range)
{
    const double rough = range / MostTicks;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * power >= rough)
            return factor * power;
    }
    return 10 * power;
}

void FillTicks(GraphAxis& axis)
{
    const double range = axis.high - axis.low;
    if (!(range > 0) || !std::isfinite(range))
        return;
    axis.step = RoundStep(range);
    // A multiple of the step, counted in steps so that no sum drifts off it.
    const double first = std::ceil(axis.low / axis.step - 1e-9);
    for (double k = first; k * axis.step <= axis.high + 1e-9 * axis.step && axis.ticks.size() <= 2 * MostTicks; ++k)
        axis.ticks.push_back(k * axis.step);
}

}  // namespace

GraphAxis SpeedAxis(const SpeedHistory& history)
{
    GraphAxis axis;
    bool any = false;
    auto take = [&](double speed) {
        if (!std::isfinite(speed))
            return;
        axis.low = any ? std::min(axis.low, speed) : speed;
        axis.high = any ? std::max(axis.high, speed) : speed;
        any = true;
    };
    for (const SpeedHistory::Point& point : history.points)
        take(point.micrometresPerSecond);
    if (history.fitTo > history.fitFrom) {
        const double speed = history.reading.micrometresPerSecond;
        const double band = std::abs(speed) * history.reading.uncertaintyPercent / 100;
        take(speed - band);
        take(speed + band);
    }
    if (history.nominalMicrometresPerSecond > 0)
        take(history.nominalMicrometresPerSecond);
    if (!any)
        return axis;
    const double least = std::max(LeastShare * std::max(std::abs(axis.low), std::abs(axis.high)), LeastSpeed);
    if (axis.high - axis.low < least) {
        const double middle = (axis.low + axis.high) / 2;
        axis.low = middle - least / 2;
        axis.high = middle + least / 2;
    }
    const double spare = Spare * (axis.high - axis.low);
    axis.low -= spare;
    axis.high += spare;
    FillTicks(axis);
    return axis;
}

GraphAxis TimeAxis(double windowSeconds)
{
    GraphAxis axis;
    if (!(windowSeconds > 0) || !std::isfinite(windowSeconds))
        return axis;
    axis.low = -windowSeconds;
    axis.high = 0;
    FillTicks(axis);
    return axis;
}

std::string TickText(double value, double step, double scale)
{
    const double shown = step * scale;
    // Decimals down to the step's first digit: a step of 0.05 cm/s shows two.
    const int decimals = shown > 0 && shown < 1 ? std::min(6, static_cast<int>(std::ceil(-std::log10(shown) - 1e-9))) : 0;
    double scaled = value * scale;
    if (std::abs(scaled) < shown / 2)
        scaled = 0;  // no "-0"
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, scaled);
    return text;
}

std::string SpeedGraphText(const SpeedHistory& history)
{
    char window[32];
    std::snprintf(window, sizeof window, "%g", history.to - history.from);
    std::string text = "Speed over the last " + std::string(window) + " s: ";
    const SpeedReading& reading = history.reading;
    if (reading.motion == TapeMotion::Standing) {
        text += "standing";
    } else if (!reading.measured) {
        text += "measuring";
    } else {
        const std::string speed = SpeedCentimetresText(std::abs(reading.micrometresPerSecond)) + " cm/s";
        const NominalSpeed* nominal = NominalSpeedNamed(reading.nominalSpeed);
        if (reading.motion == TapeMotion::Playing && nominal != nullptr)
            text += speed + ", " + PercentText(reading.deviationPercent, true) + " % +-" +
                    PercentText(reading.uncertaintyPercent, false) + " % of " + nominal->name + " cm/s";
        else
            text += MotionText(reading.motion) + " " + speed + " +-" + PercentText(reading.uncertaintyPercent, false) +
                    " %";
    }
    const size_t restarts = history.restarts.size();
    if (restarts > 0)
        text += "; " + std::to_string(restarts) + (restarts == 1 ? " restart" : " restarts");
    return text;
}

}  // namespace reelwise
