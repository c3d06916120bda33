// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "counter/Counter.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include "counter/CounterMath.h"

namespace reelwise {

namespace {

constexpr int64_t PiScale = Constants.PiScale;
constexpr int64_t EventsPerTurn = Constants.EventsPerTurn;
constexpr int64_t PiScaled = Constants.PiScaled;

// Mode 0 shows whole seconds rounded half away from zero: 5 tenths and more
// count as the next second.
constexpr int64_t HalfSecondTenths = 5;
constexpr int64_t TenthsPerSecond = 10;

// The diameter field gives millimetres; the product with 10000 is in tenths of
// a micrometre, so a value shown as d * 0.001 mm comes back as exactly d.
constexpr double TenthMicrometresPerMillimetre = 10000.0;
constexpr int64_t TenthsPerMicrometre = 10;

}  // namespace

int64_t MetrageOfEvents(int64_t events, uint32_t diameter)
{
    // The two truncating divisions equal one division by 2000000.
    const int64_t turnsTimesDiameter = events * int64_t{diameter};
    constexpr int64_t Divisor = EventsPerTurn * PiScale;
    return ScaleTrunc<PiScaled, Divisor>(turnsTimesDiameter, Divisor);
}

double EventLength(uint32_t diameter)
{
    return diameter * (static_cast<double>(Constants.PiScaled) / static_cast<double>(Constants.PiScale)) /
           static_cast<double>(Constants.EventsPerTurn);
}

int64_t Counter::EventsToMetrage(int32_t events) const
{
    // events * diameter always fits 63 bits, and the result too (times less
    // than 1), so even counts far beyond the range of any mode convert
    // exactly.
    return MetrageOfEvents(events, FDiameter);
}

int64_t Counter::MetrageToEvents(int64_t metrage) const
{
    // The length of one event in 10^-5 micrometres, truncated.
    const int64_t eventLength = static_cast<int64_t>(FDiameter) * PiScaled / EventsPerTurn;
    if (eventLength == 0) {
        throw EDivByZero();
    }
    // Split, so that no metrage overflows the scaling (the event length is
    // below 2^46, that of the largest diameter); only an event count beyond
    // 64 bits, which no counter state reaches, keeps its low bits.
    constexpr int64_t LongestEvent = int64_t{std::numeric_limits<uint32_t>::max()} * PiScaled / EventsPerTurn;
    return ScaleTrunc<PiScale, LongestEvent>(metrage, eventLength);
}

int32_t Counter::MetrageToReading(int64_t metrage, int mode) const
{
    const int32_t rawTenths = Low32(DivTrunc(metrage, FSpeed));
    switch (mode) {
    case cmSigned6: {
        // Rounded on 64 bits so that the largest raw times do not wrap.
        const int64_t t = rawTenths;
        return static_cast<int32_t>(t > 0 ? (t + HalfSecondTenths) / TenthsPerSecond
                                          : (t - HalfSecondTenths) / TenthsPerSecond);
    }
    case cmUnsigned6:
        return rawTenths / static_cast<int32_t>(TenthsPerSecond);
    default:
        // Modes 2 and 3, and no mode: tenths of a second.
        return rawTenths;
    }
}

void Counter::WrapMetrage(int mode)
{
    const ModeLimitsRow* limits = LimitsOf(mode);
    if (limits == nullptr) {
        return;
    }
    const int64_t max = limits->MaxMetrage;
    const int64_t min = limits->MinMetrage;
    // The excess beyond one limit is measured from the other one, then moved
    // by one event: both conversions truncate toward zero, and the hardware
    // counter lands one event further on. An unsigned counter running up
    // lands on its zero without that adjustment.
    if (FMetrage >= max) {
        const int32_t landing = Low32(MetrageToEvents(FMetrage - max + min));
        FEvents = IsSignedMode(mode) ? AddWrap32(landing, -1) : landing;
    } else if (IsSignedMode(mode) ? FMetrage <= min : FMetrage < min) {
        FEvents = AddWrap32(Low32(MetrageToEvents(FMetrage - min + max)), 1);
    } else {
        return;
    }
    FMetrage = EventsToMetrage(FEvents);
}

void Counter::StepEvents(int32_t delta, int mode)
{
    FEvents = AddWrap32(FEvents, delta);
    FMetrage = EventsToMetrage(FEvents);
    WrapMetrage(mode);
    FReading = MetrageToReading(FMetrage, mode);
}

int32_t Counter::LargeStep(int direction) const
{
    // The step is taken in full, also a value beyond the step field's
    // range that a failed start left (a stored speed of 0 stops the start
    // before the step field takes the stored step). Backwards is the
    // negation as the 32-bit register forms it: that of the lowest value is
    // itself.
    return direction > 0 ? FStep : NegateWrap32(FStep);
}

void Counter::StepLarge(int direction, int mode)
{
    StepEvents(LargeStep(direction), mode);
}

void Counter::ResetCounter()
{
    FEvents = 0;
    FMetrage = 0;
    FReading = 0;
}

void Counter::ForceOverflow(int mode)
{
    if (const ModeLimitsRow* limits = LimitsOf(mode)) {
        FMetrage = limits->MaxMetrage - 1;
    }
    // The metrage is kept as set, one micrometre below the limit, and not
    // recomputed from the count: the reading is the highest before the wrap.
    FEvents = Low32(MetrageToEvents(FMetrage));
    FReading = MetrageToReading(FMetrage, mode);
}

void Counter::ApplyDiameter(double millimetres, int mode)
{
    // Whole micrometres, rounded down: 37.9 -> 37900 and 37.9009 -> 37900.
    const double tenthMicrometres = millimetres * TenthMicrometresPerMillimetre;
    const int64_t tenths =
        TruncClamp(tenthMicrometres, 0, int64_t{std::numeric_limits<uint32_t>::max()} * 10);
    FDiameter = static_cast<uint32_t>(tenths / TenthsPerMicrometre);
    // The count stays and nothing wraps: a larger roller may leave the
    // metrage beyond the limits until the next step or mode change.
    FMetrage = EventsToMetrage(FEvents);
    FReading = MetrageToReading(FMetrage, mode);
}

void Counter::ApplySpeed(int index, int mode)
{
    if (index >= 0 && index < static_cast<int>(std::size(SelectorSpeeds))) {
        FSpeed = SelectorSpeeds[index];
    }
    // The metrage limits do not depend on the speed: only the reading moves.
    FReading = MetrageToReading(FMetrage, mode);
}

int SpeedIndexOf(int32_t speed)
{
    const auto found = std::find(std::begin(SelectorSpeeds), std::end(SelectorSpeeds), speed);
    return found == std::end(SelectorSpeeds) ? -1 : static_cast<int>(found - std::begin(SelectorSpeeds));
}

void Counter::ApplyStep(double value)
{
    FStep = static_cast<int32_t>(TruncClamp(value, 0, MaxStep));
}

void Counter::ApplyEvents(double value, int mode)
{
    FEvents = static_cast<int32_t>(TruncClamp(value, std::numeric_limits<int32_t>::min(),
                                              std::numeric_limits<int32_t>::max()));
    StepEvents(0, mode);
}

void Counter::ApplyMode(int mode)
{
    StepEvents(0, mode);
}

}  // namespace reelwise
