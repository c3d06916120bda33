// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "tape/TapeTexts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tape/TapeMarks.h"

namespace reelwise {
namespace {

// The magnitude of a 64-bit value, the lowest one too.
uint64_t Magnitude(int64_t value)
{
    // Negating the lowest 64-bit value as signed would overflow. Subtracting from 0 in unsigned
    // arithmetic wraps instead and gives its magnitude, 2^63.
    return value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
}

std::string Fixed2(double value)
{
    char text[64];
    // Written to the hundredth; "-0.00" is "0.00".
    std::snprintf(text, sizeof text, "%.2f", value);
    const std::string written = text;
    // The written text is tested, not the value, because rounding can make the zero: -0.004 is
    // below zero but prints as "-0.00".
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
    // The switch has no default, so a compiler can warn of an enumerator it lacks. A value outside
    // the enumeration ends here.
    return "";
}

std::string SpeedCentimetresText(double micrometresPerSecond)
{
    return Fixed2(micrometresPerSecond / 1e4);
}

std::string PercentText(double percent, bool signed_)
{
    const std::string text = Fixed2(percent);
    // The sign is read from the rounded text, so -0.004 becomes "+0.00" and a negative figure
    // keeps the minus it has.
    return signed_ && text.front() != '-' ? "+" + text : text;
}

std::string SpeedLine(const SpeedReading& reading)
{
    // Tested before `measured`, so a standing tape never reads "measuring".
    if (reading.motion == TapeMotion::Standing)
        return "standing";
    if (!reading.measured)
        return "measuring";
    const std::string speed = SpeedCentimetresText(std::abs(reading.micrometresPerSecond)) + " cm/s";
    if (reading.motion != TapeMotion::Playing)
        return MotionText(reading.motion) + " " + speed;
    std::string line = speed + "  " + PercentText(reading.deviationPercent, true) + " % +-" +
                       PercentText(reading.uncertaintyPercent, false) + " %";
    // A reading made elsewhere may name no deck's speed: the line as it was.
    // A selected speed names the deck's where it is the same to the
    // hundredth of a cm/s (4.76 is 4.7625, 1 7/8 in/s).
    const NominalSpeed* nominal = NominalSpeedNamed(reading.nominalSpeed);
    constexpr double NamesWithin = 50;  // um/s: half a hundredth of a cm/s
    // The selected speed is in 10 um/s, so times 10 it compares in um/s: 4760 gives 47600, 25 from
    // 47625, and nothing is added. The factor is a double, which keeps a large speed from
    // overflowing an int.
    if (nominal && std::abs(reading.selectedSpeed * 10.0 - nominal->micrometresPerSecond) > NamesWithin) {
        line += " of " + std::string(nominal->name) + " cm/s, ";
        line += reading.selectedSpeed > 0 ? "not the selected " + SpeedNameText(reading.selectedSpeed)
                                          : std::string("none selected");
    }
    if (reading.clock == ClockRate::Source::Unchecked)
        line += " by the board's clock, unchecked";
    return line;
}

std::string SpeedNameText(int32_t speed)
{
    // Thousandths of a cm/s; 10 um/s each, a 32-bit speed in 64 bits.
    const uint64_t magnitude = Magnitude(speed);
    char text[48];
    // The last digit is the third decimal. 19050 ends in 0 and splits into 19 and 050 / 10 = 5,
    // padded to "19.05"; 9525 keeps all three. The sign is written apart, as a whole part of 0
    // could not carry it.
    if (magnitude % 10 == 0)
        std::snprintf(text, sizeof text, "%s%llu.%02llu", speed < 0 ? "-" : "",
                      static_cast<unsigned long long>(magnitude / 1000),
                      static_cast<unsigned long long>(magnitude % 1000 / 10));
    else
        std::snprintf(text, sizeof text, "%s%llu.%03llu", speed < 0 ? "-" : "",
                      static_cast<unsigned long long>(magnitude / 1000),
                      static_cast<unsigned long long>(magnitude % 1000));
    return text;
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
    // Each unit is divided out and then reduced to its own range: 12345 tenths are 0 hours, 12345
    // / 600 = 20 minutes, 1234 % 60 = 34 seconds and 5 tenths. Hours have no upper limit.
    std::snprintf(text, sizeof text, "%c%llu:%02llu:%02llu.%llu", *tenths < 0 ? '-' : '+',
                  static_cast<unsigned long long>(t / 36000), static_cast<unsigned long long>(t / 600 % 60),
                  static_cast<unsigned long long>(t / 10 % 60), static_cast<unsigned long long>(t % 10));
    return text;
}

std::string MeasuredText(double value, double uncertainty, int decimals, const char* unit, bool signed_)
{
    // The power of ten of the uncertainty sets the decimals: 23.067 gives 1 - 1 = 0, 1.2 gives 1,
    // 0.35 gives 1 + 1 = 2. From 100 up the result is negative and is held at 0. Zero, infinity
    // and NaN skip this, since their logarithm has no int value; `decimals` then stays as passed,
    // and must not be negative.
    if (uncertainty > 0 && std::isfinite(uncertainty))
        decimals = std::clamp(1 - static_cast<int>(std::floor(std::log10(uncertainty))), 0, decimals);
    char text[128];
    std::snprintf(text, sizeof text, signed_ ? "%+.*f %s +-%.*f %s" : "%.*f %s +-%.*f %s", decimals, value, unit,
                  decimals, uncertainty, unit);
    return text;
}

std::string SignedWholeSecondsText(std::optional<int64_t> tenths)
{
    if (!tenths)
        return "-";
    // To the nearest second, half a second away from zero.
    const uint64_t seconds = (Magnitude(*tenths) + 5) / 10;
    char text[64];
    // Rounding came before the split, so it carries: 5995 tenths are 600 s and read "0:10:00", not
    // 60 seconds.
    std::snprintf(text, sizeof text, "%c%llu:%02llu:%02llu", *tenths < 0 ? '-' : '+',
                  static_cast<unsigned long long>(seconds / 3600), static_cast<unsigned long long>(seconds / 60 % 60),
                  static_cast<unsigned long long>(seconds % 60));
    return text;
}

std::string ReelLine(const ReelEstimate& estimate, int32_t speed, std::optional<int64_t> recordingTenths)
{
    switch (estimate.state) {
    case ReelEstimate::State::None:
        return "";
    case ReelEstimate::State::Learning:
        // Enough turns may have passed with the state still Learning; the second text then tells
        // that the pitch is what is awaited.
        if (estimate.turns < estimate.turnsNeeded)
            return "measuring the supply reel: " + std::to_string(estimate.turns) + " of " +
                   std::to_string(estimate.turnsNeeded) + " turns";
        return "measuring the supply reel: " + std::to_string(estimate.turns) +
               " turns, its pack's pitch not yet known";
    case ReelEstimate::State::Backwards:
        return "the roller counts backwards against the supply reel: swap its A and B wires";
    case ReelEstimate::State::Known:
        break;
    }
    // The double form of PlayingTenths divides before it converts to an integer, so the quotient
    // has to fit 64 bits. The 1e15 um limit below ensures that even at a speed of 1.
    const auto tenths = [&](double micrometres) { return PlayingTenths(micrometres, speed); };
    // A reel's figures are far within 64 bits; held there whatever comes.
    const double remaining = estimate.remaining >= 0 ? std::min(estimate.remaining, 1e15) : 0.0;
    const double uncertainty = std::clamp(estimate.remainingUncertainty, 0.0, 1e15);
    // The time to the tenth where the figure is known to a second, else to
    // the second.
    const bool toTheSecond = speed > 0 && uncertainty / (speed * 10.0) >= 1;
    // At 19.05 cm/s an uncertainty of 1.2 m is 6.3 s, so the time goes to the second; 0.15 m is
    // 0.8 s and keeps the tenths. At a speed of 0 or below the time reads "-".
    std::string line = MeasuredText(remaining / 1e6, uncertainty / 1e6, 3, "m") + ", " +
                       (toTheSecond ? SignedWholeSecondsText(tenths(remaining)) : SignedTimeText(tenths(remaining))) +
                       " at the selected speed";
    // The pitch is the tape and the air wound in with it, not the tape's
    // own thickness: a pack wound fast is looser.
    line += " (from the supply reel; its pack's pitch " +
            MeasuredText(estimate.thickness, estimate.thicknessUncertainty, 2, "um", false) + ", tape and air)";
    // The warning goes by the least that may remain. With 123.5 m +-1.2 m at 19.05 cm/s, 122.3 m
    // are sure, 6419 tenths: a recording of 6450 gets the warning although the estimate itself
    // gives 6482. Without a speed or a recording there is no warning.
    const std::optional<int64_t> surely = tenths(std::max(0.0, remaining - estimate.remainingUncertainty));
    if (recordingTenths && surely && *surely < *recordingTenths)
        line += "; the recording may not fit";
    return line;
}

std::string ReelFaultsText(const ReelFaults& faults)
{
    if (faults.Total() == 0)
        return "none";
    // Every cause is written even when its count is 0, so the line keeps one shape.
    return std::to_string(faults.Total()) + ": the reel turned while the roller stood " +
           std::to_string(faults.reelWithoutRoller) + ", a turn off the pack's trend " +
           std::to_string(faults.offTrend) + ", the reel sensor silent " + std::to_string(faults.reelSilent);
}

std::string LengthLine(const RemainingTape& left)
{
    std::string text = SignedMetresText(left.metrage) + ", " + SignedTimeText(left.tenths) + " at the selected speed";
    // `fits` is an optional bool: only a held false equals false. An empty one, with no recording
    // or no speed to judge by, adds nothing, whereas `!left.fits` would be true for just that
    // empty case.
    if (left.fits == false)
        text += "; the recording does not fit";
    return text + " (from the tape's length)";
}

}  // namespace reelwise
