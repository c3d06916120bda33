// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "counter/CounterQueries.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "counter/CounterText.h"

namespace reelwise {
namespace {

constexpr int32_t Int32Min = std::numeric_limits<int32_t>::min();
constexpr int32_t Int32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t Window32 = int64_t{1} << 32;  // the reading keeps the low 32 bits of the raw time
constexpr int64_t HalfWindow32 = int64_t{1} << 31;

// The smallest n in [low, high] for which `holds` is true, `holds` being
// false and then true along the range; high + 1 when it never holds.
template <class Predicate>
int64_t FirstWhere(int64_t low, int64_t high, Predicate holds)
{
    int64_t end = high + 1;
    while (low < end) {
        const int64_t middle = low + (end - low) / 2;
        if (holds(middle))
            end = middle;
        else
            low = middle + 1;
    }
    return end;
}

// Division rounding toward minus infinity.
int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

namespace {

bool IsTenths(int mode)
{
    return mode == cmUnsigned6Tenths || mode == cmSigned7Tenths;
}

// The readings whose time display shows a text: one reading, every reading
// below zero (the unsigned modes' question marks), or those whose hour
// field is "?" (above 10 hours): magnitude base + k * period, k >= 0, with
// a sign.
struct ReadingSet {
    enum class Kind { None, Single, Negative, EveryHour, All } kind = Kind::None;
    int64_t value = 0;   // Single; EveryHour: the magnitude at 11 hours
    int64_t period = 0;  // EveryHour: an hour in the mode's unit
    bool negative = false;
};

// Reads the digits of "h.MM.SS" or "h.MM.SS.t" (h "?" for above 10 hours).
std::optional<ReadingSet> ParseFields(std::string_view text, int mode, bool negative)
{
    const int64_t unit = IsTenths(mode) ? 10 : 1;
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const std::string_view hours = text.substr(0, dot);
    std::string_view rest = text.substr(dot + 1);
    int64_t small = 0;  // minutes, seconds and tenths, in the mode's unit
    const auto field = [&](size_t digits, int64_t scale, bool last) -> bool {
        if (rest.size() < digits + (last ? 0 : 1))
            return false;
        int64_t value = 0;
        for (size_t i = 0; i < digits; ++i) {
            if (rest[i] < '0' || rest[i] > '9')
                return false;
            value = value * 10 + (rest[i] - '0');
        }
        if (!last && rest[digits] != '.')
            return false;
        small += value * scale;
        rest.remove_prefix(digits + (last ? 0 : 1));
        return true;
    };
    if (!field(2, 60 * unit, false) || !field(2, unit, !IsTenths(mode)) || (IsTenths(mode) && !field(1, 1, true)) ||
        !rest.empty())
        return std::nullopt;
    const int64_t hour = 3600 * unit;
    if (hours == "?")
        return ReadingSet{ReadingSet::Kind::EveryHour, 11 * hour + small, hour, negative};
    if (hours.empty() || hours.size() > 7 || hours.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    int64_t h = 0;
    for (const char c : hours)
        h = h * 10 + (c - '0');
    const int64_t magnitude = h * hour + small;
    return ReadingSet{ReadingSet::Kind::Single, negative ? -magnitude : magnitude, 0, negative};
}

// The readings of a text, checked against the display's own texts: a text
// that the display never writes so matches nothing.
ReadingSet ReadingsShowing(std::string_view wanted, int mode)
{
    if (LimitsOf(mode) == nullptr)
        return {wanted.empty() ? ReadingSet::Kind::All : ReadingSet::Kind::None};
    if (TrimBlanks(CounterText(mode, -1)) == wanted && !IsSignedMode(mode))
        return {ReadingSet::Kind::Negative};
    const bool negative = !wanted.empty() && wanted.front() == '-';
    const std::optional<ReadingSet> set = ParseFields(negative ? wanted.substr(1) : wanted, mode, negative);
    if (!set || (negative && !IsSignedMode(mode)))
        return {};
    const int64_t first = set->kind == ReadingSet::Kind::Single ? set->value
                                                               : (negative ? -set->value : set->value);
    if (first < Int32Min || first > Int32Max || TrimBlanks(CounterText(mode, static_cast<int32_t>(first))) != wanted)
        return {};
    return *set;
}

}  // namespace

CountRange KeptCounts(const Counter& start, int mode)
{
    const ModeLimitsRow* limits = LimitsOf(mode);
    if (limits == nullptr)
        return {Int32Min, Int32Max};  // no mode wraps nothing
    // The metrage grows with the count, so the kept counts are one range.
    const auto metrage = [&](int64_t events) { return start.EventsToMetrage(static_cast<int32_t>(events)); };
    const bool lowerLimitInRange = !IsSignedMode(mode);  // the unsigned modes keep a metrage of 0
    const int64_t bottom = FirstWhere(Int32Min, Int32Max, [&](int64_t n) {
        return lowerLimitInRange ? metrage(n) >= limits->MinMetrage : metrage(n) > limits->MinMetrage;
    });
    const int64_t pastTop = FirstWhere(Int32Min, Int32Max, [&](int64_t n) { return metrage(n) >= limits->MaxMetrage; });
    return {static_cast<int32_t>(bottom), static_cast<int32_t>(pastTop - 1)};
}

Calibration CalibrateDiameter(int32_t events, int64_t targetScaled, int64_t scale)
{
    constexpr int64_t MaxDiameter = 65535000;
    Counter counter;
    const auto metrageAt = [&](int64_t diameter) {
        counter.FDiameter = static_cast<uint32_t>(diameter);
        return counter.EventsToMetrage(events);
    };
    // Distances in 1/scale micrometres; the metrage grows with the diameter.
    const auto distance = [&](int64_t metrage) {
        const int64_t difference = metrage * scale - targetScaled;
        return difference < 0 ? -difference : difference;
    };
    const int64_t above = FirstWhere(0, MaxDiameter, [&](int64_t d) { return metrageAt(d) * scale >= targetScaled; });
    std::optional<Calibration> best;
    const auto consider = [&](int64_t diameter) {
        // The smallest diameter giving that metrage.
        const int64_t metrage = metrageAt(diameter);
        const int64_t smallest = FirstWhere(0, diameter, [&](int64_t d) { return metrageAt(d) >= metrage; });
        if (!best || distance(metrage) < distance(best->metrage) ||
            (distance(metrage) == distance(best->metrage) && smallest < best->diameter))
            best = Calibration{static_cast<uint32_t>(smallest), metrage};
    };
    if (above > 0)
        consider(above - 1);
    if (above <= MaxDiameter)
        consider(above);
    if (best->diameter == 0) {
        // No roller: the smallest that counts is the nearest end.
        return {1, metrageAt(1), false};
    }
    if (best->diameter == MaxDiameter) {
        const int64_t step = metrageAt(MaxDiameter) - metrageAt(MaxDiameter - 1);
        if (targetScaled > (best->metrage + step) * scale)
            return {static_cast<uint32_t>(MaxDiameter), metrageAt(MaxDiameter), false};
    }
    return *best;
}

std::vector<CountRun> LocateTime(const Counter& start, int mode, const std::string& text)
{
    std::vector<CountRun> runs;
    const ReadingSet set = ReadingsShowing(TrimBlanks(text), mode);
    if (set.kind == ReadingSet::Kind::None)
        return runs;
    const CountRange kept = KeptCounts(start, mode);
    const auto metrage = [&](int64_t n) { return start.EventsToMetrage(static_cast<int32_t>(n)); };
    const auto rawTime = [&](int64_t n) { return metrage(n) / start.FSpeed; };  // a positive speed
    const auto reading = [&](int64_t n) { return start.MetrageToReading(metrage(n), mode); };
    const auto add = [&](int64_t first, int64_t last) {
        if (first > last)
            return;
        if (!runs.empty() && runs.back().last + int64_t{1} == first)
            runs.back().last = static_cast<int32_t>(last);
        else
            runs.push_back({static_cast<int32_t>(first), static_cast<int32_t>(last)});
    };
    // The reading keeps the raw time's low 32 bits: within each stretch of
    // counts whose raw time lies in one 2^32 window it grows with the count.
    for (int64_t low = kept.bottom; low <= kept.top;) {
        const int64_t window = FloorDiv(rawTime(low) + HalfWindow32, Window32);
        const int64_t windowEnd = window * Window32 + HalfWindow32;  // first raw time of the next window
        const int64_t high = FirstWhere(low, kept.top, [&](int64_t n) { return rawTime(n) >= windowEnd; }) - 1;
        const auto showing = [&](int64_t value) {
            const int64_t first = FirstWhere(low, high, [&](int64_t n) { return reading(n) >= value; });
            const int64_t pastLast = FirstWhere(low, high, [&](int64_t n) { return reading(n) > value; });
            add(first, pastLast - 1);
        };
        const int64_t lowest = reading(low), highest = reading(high);
        switch (set.kind) {
        case ReadingSet::Kind::All:
            add(low, high);
            break;
        case ReadingSet::Kind::Negative:
            add(low, FirstWhere(low, high, [&](int64_t n) { return reading(n) >= 0; }) - 1);
            break;
        case ReadingSet::Kind::Single:
            if (set.value >= lowest && set.value <= highest)
                showing(set.value);
            break;
        case ReadingSet::Kind::EveryHour: {
            // The readings base + k * period (or their negatives) within the
            // stretch's readings, in the order of the counts.
            const int64_t from = set.negative ? -highest : lowest, to = set.negative ? -lowest : highest;
            const int64_t firstK = from <= set.value ? 0 : (from - set.value + set.period - 1) / set.period;
            std::vector<int64_t> values;
            for (int64_t k = firstK; set.value + k * set.period <= to; ++k)
                values.push_back(set.negative ? -(set.value + k * set.period) : set.value + k * set.period);
            if (set.negative)
                std::reverse(values.begin(), values.end());
            for (const int64_t value : values)
                showing(value);
            break;
        }
        case ReadingSet::Kind::None:
            break;
        }
        low = high + 1;
    }
    return runs;
}

}  // namespace reelwise
