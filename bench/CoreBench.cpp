// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Cost of one click's arithmetic and of one field's text, beside the standard
// library's own conversions as yardsticks.
#include <benchmark/benchmark.h>

#include <charconv>
#include <string>

#include "numbers/NumberText.h"
#include "counter/Counter.h"
#include "counter/CounterFigures.h"
#include "counter/CounterText.h"

namespace {

using namespace reelwise;

// The steps go +1, -1, +1 and so on, so each pair sums to zero and the count stays around the
// place where ForceOverflow left it, however many iterations run.
void StepEventsAcrossTheWrap(benchmark::State& state)
{
    Counter counter;
    counter.ForceOverflow(cmSigned6);
    int32_t delta = 1;
    for (auto _ : state) {
        counter.StepEvents(delta, cmSigned6);
        delta = -delta;
        // The reading is handed over after each step, so that the compiler cannot drop steps whose
        // result nobody uses.
        benchmark::DoNotOptimize(counter.FReading);
    }
}
BENCHMARK(StepEventsAcrossTheWrap);

void CounterTextOfReading(benchmark::State& state)
{
    int32_t reading = 14399;
    for (auto _ : state) {
        benchmark::DoNotOptimize(CounterText(cmSigned7Tenths, reading));
        // Runs through varied readings without a table: 14399, 100793, 105551 and on. The largest
        // product, 299999 * 7 = 2099993, fits int32_t, and as 7 shares no factor with 300000 the
        // reading never sticks at 0.
        reading = reading * 7 % 300000;
    }
}
BENCHMARK(CounterTextOfReading);

const double Metres[] = {2743.199999, -0.005953, 1.234567, 34289.997675, 0.0, -1785.988};

void NumberToTextFixed11_6(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(NumberToText(Metres[i++ % std::size(Metres)], ffFixed, 11, 6));
    }
}
BENCHMARK(NumberToTextFixed11_6);

void ToChars17(benchmark::State& state)
{
    size_t i = 0;
    char text[32];
    for (auto _ : state) {
        // 17 significant digits are enough to read any double back exactly. With sign, point and
        // exponent they take at most 24 characters, so 32 always suffice.
        const auto result =
            std::to_chars(text, text + sizeof text, Metres[i++ % std::size(Metres)], std::chars_format::general, 17);
        // to_chars writes no terminating zero: the text's length comes from result.ptr.
        benchmark::DoNotOptimize(std::string(text, result.ptr));
    }
}
BENCHMARK(ToChars17);

const std::string Typed[] = {"2743.199999", "-0.005953", "1.234567", "37.900", "16", "-2147483648"};

void TextToNumberTyped(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(TextToNumber(Typed[i++ % std::size(Typed)]));
    }
}
BENCHMARK(TextToNumberTyped);

void FromChars(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state) {
        // A reference, so that no string copy is timed with the conversion.
        const std::string& text = Typed[i++ % std::size(Typed)];
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(FromChars);

// The figures that one refresh forms, one at a time, over metrages of every
// size (the wrap limits, short tapes, counts beyond the limits).
const int64_t Metrages[] = {2743199999, -5953, 1234567, 34289997675, 0, -1785988, 9163387671, 22};

void FigureMetrageInMetres(benchmark::State& state)
{
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MetrageInMetres(Metrages[i++ % std::size(Metrages)]));
    }
}
BENCHMARK(FigureMetrageInMetres);

void FigureRawTimeInSeconds(benchmark::State& state)
{
    const int32_t speeds[] = {9525, 19050, 38100};
    size_t i = 0;
    for (auto _ : state) {
        // Both indices come from one i, advanced afterwards: 8 metrages against 3 speeds give all
        // 24 pairs before one repeats.
        benchmark::DoNotOptimize(RawTimeInSeconds(Metrages[i % std::size(Metrages)], speeds[i % std::size(speeds)]));
        ++i;
    }
}
BENCHMARK(FigureRawTimeInSeconds);

void FigureDiameterInMillimetres(benchmark::State& state)
{
    uint32_t diameter = 37900;
    for (auto _ : state) {
        benchmark::DoNotOptimize(DiameterInMillimetres(diameter));
        // From 37900 to 265300, 1857100, 12999700, then 90997900 wraps to 25462900. The product
        // stays below 458745000, within uint32_t, and the diameter never becomes 0.
        diameter = diameter * 7 % 65535000;
    }
}
BENCHMARK(FigureDiameterInMillimetres);

}  // namespace
