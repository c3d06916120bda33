// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "tape/TapeTexts.h"

#include <cmath>
#include <cstdio>

namespace reelwise {
namespace {

// The magnitude of a 64-bit value, the lowest one too.
uint64_t Magnitude(int64_t value)
{
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

std::string Fixed2(double value)
{
    char text[64];
    // Written to the hundredth; "-0.00" is "0.00".
    std::snprintf(text, sizeof text, "%.2f", value);
    const std::string written = text;
    return written == "-0.00" ? "0.00" : written;
}

}  // namespace

std::string MotionText(TapeMotion motion)
{
    switch (motion) {
    case TapeMotion::Unknown: return "";
    case TapeMotion::Standing: return "standing";
    case TapeMotion::Playing: return "playing";
    case TapeMotion::WindingForward: return "winding forward";
    case TapeMotion::WindingBack: return "winding back";
    }
    return "";
}

std::string SpeedCentimetresText(double micrometresPerSecond)
{
    return Fixed2(micrometresPerSecond / 1e4);
}

std::string PercentText(double percent, bool signed_)
{
    const std::string text = Fixed2(percent);
    return signed_ && text.front() != '-' ? "+" + text : text;
}

std::string SpeedLine(const SpeedReading& reading)
{
    if (reading.motion == TapeMotion::Standing)
        return "standing";
    if (!reading.measured)
        return "measuring";
    const std::string speed = SpeedCentimetresText(std::abs(reading.micrometresPerSecond)) + " cm/s";
    if (reading.motion == TapeMotion::Playing)
        return speed + "  " + PercentText(reading.deviationPercent, true) + " % +-" +
               PercentText(reading.uncertaintyPercent, false) + " %";
    return MotionText(reading.motion) + " " + speed;
}

std::string SignedMetresText(int64_t micrometres)
{
    const uint64_t millimetres = Magnitude(micrometres) / 1000;
    char text[48];
    std::snprintf(text, sizeof text, "%c%llu.%03llu m", micrometres < 0 ? '-' : '+',
                  static_cast<unsigned long long>(millimetres / 1000), static_cast<unsigned long long>(millimetres % 1000));
    return text;
}

std::string SignedTimeText(std::optional<int64_t> tenths)
{
    if (!tenths)
        return "-";
    const uint64_t t = Magnitude(*tenths);
    char text[64];
    std::snprintf(text, sizeof text, "%c%llu:%02llu:%02llu.%llu", *tenths < 0 ? '-' : '+',
                  static_cast<unsigned long long>(t / 36000), static_cast<unsigned long long>(t / 600 % 60),
                  static_cast<unsigned long long>(t / 10 % 60), static_cast<unsigned long long>(t % 10));
    return text;
}

}  // namespace reelwise
