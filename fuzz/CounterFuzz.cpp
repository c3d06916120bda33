// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Any start state that a settings file can leave and any sequence of the
// counter's operations with any of their parameters: the only error is
// "Division by zero", and only where a speed or a diameter of 0 calls for it;
// no undefined behaviour (the sanitizers watch); the reading is the
// metrage's after every operation that computes it; and after every
// operation but the forced overflow the metrage is still the count's if it
// was before. The window's figures and time display of every state that
// arises are formed too: the raw time may fail only at a speed of 0.

#include <cstdint>
#include <limits>
#include <string>

#include "numbers/NumberText.h"
#include "counter/Counter.h"
#include "counter/CounterFigures.h"
#include "counter/CounterText.h"
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"

namespace {

using namespace reelwise;
using reelwise::fuzz::Check;
using reelwise::fuzz::FuzzInput;

enum Operation : uint8_t {
    Step, StepLarge, Reset, Overflow, Diameter, Speed, StepSize, Events, Mode, StoredSpeed, OperationCount
};

constexpr uint32_t MaxDiameter = 65535000;  // micrometres: the diameter field's 65535 mm
constexpr double MaxDiameterMillimetres = 65535;

// A diameter as the field hands it over: a whole number of micrometres as
// shown (d * 0.001 mm), or any number the field allows.
double DiameterOf(FuzzInput& input)
{
    const uint32_t micrometres = input.Take<uint32_t>();
    if (micrometres % 2 == 0)
        return (micrometres / 2 % (MaxDiameter + 1)) * 0.001;
    return static_cast<double>(micrometres) / std::numeric_limits<uint32_t>::max() * MaxDiameterMillimetres;
}

// A typed count: any whole 32-bit number, or one with a fraction.
double CountOf(FuzzInput& input)
{
    const int32_t whole = input.Take<int32_t>();
    const uint8_t fraction = input.Take<uint8_t>();
    return whole + (fraction % 2 == 0 ? 0.0 : (whole < 0 ? -1.0 : 1.0) * (fraction / 512.0));
}

// The metrage of a count and the reading of a metrage by the rules spelt
// out another way than the counter's code: the fraction 314158 / 2000000
// reduced to 157079 / 1000000 and split so that nothing overflows; the
// reading on magnitudes. The speed is not 0 here.
int64_t MetrageOf(int32_t events, uint32_t diameter)
{
    const int64_t product = int64_t{events} * int64_t{diameter};
    return product / 1000000 * 157079 + product % 1000000 * 157079 / 1000000;
}

int32_t ReadingOf(int64_t metrage, int32_t speed, int mode)
{
    // The one quotient beyond 64 bits, the lowest metrage over -1, wraps.
    const uint64_t quotient = speed == -1 ? 0 - static_cast<uint64_t>(metrage) : static_cast<uint64_t>(metrage / speed);
    const auto tenths = static_cast<int32_t>(static_cast<uint32_t>(quotient));
    const int64_t magnitude = tenths < 0 ? -int64_t{tenths} : int64_t{tenths};
    const int64_t sign = tenths < 0 ? -1 : 1;
    if (mode == cmSigned6)
        return static_cast<int32_t>(sign * ((magnitude + 5) / 10));
    if (mode == cmUnsigned6)
        return static_cast<int32_t>(sign * (magnitude / 10));
    return tenths;
}

// Runs one operation; false when it ended in "Division by zero".
bool Run(Counter& c, Operation op, int mode, FuzzInput& input)
{
    try {
        switch (op) {
        case Step: c.StepEvents(input.Take<int32_t>(), mode); break;
        case StepLarge: c.StepLarge(input.Take<uint8_t>() % 2 == 0 ? 1 : -1, mode); break;
        case Reset: c.ResetCounter(); break;
        case Overflow: c.ForceOverflow(mode); break;
        case Diameter: c.ApplyDiameter(DiameterOf(input), mode); break;
        case Speed: c.ApplySpeed(input.Take<int8_t>() % 5 - 1, mode); break;
        case StepSize: c.ApplyStep(input.Take<uint16_t>()); break;
        case Events: c.ApplyEvents(CountOf(input), mode); break;
        case Mode: c.ApplyMode(mode); break;
        case StoredSpeed: c.FSpeed = input.Take<int32_t>(); break;
        case OperationCount: break;
        }
    } catch (const EDivByZero& error) {
        Check(error.Message() == "Division by zero", [&] { return "wrong message: " + error.Message(); });
        return false;
    } catch (...) {
        reelwise::fuzz::Fail("operation " + std::to_string(op) + " raised an error of another kind");
    }
    return true;
}

// What the window shows of a state: the fields' texts and the time display.
void CheckDisplay(const Counter& c, int mode)
{
    NumberToText(MetrageInMetres(c.FMetrage), ffFixed, 18, 6);
    try {
        NumberToText(RawTimeInSeconds(c.FMetrage, c.FSpeed), ffFixed, 18, 3);
        Check(c.FSpeed != 0, "a raw time at speed 0");
    } catch (const EMathError&) {
        Check(c.FSpeed == 0, [&] { return "the raw time failed at speed " + std::to_string(c.FSpeed); });
    }
    NumberToText(DiameterInMillimetres(c.FDiameter), ffFixed, 18, 3);
    Check(CounterText(mode, c.FReading).size() <= 16, "a time display too long for the counter");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput input(data, size);
    Counter c;
    c.FEvents = input.Take<int32_t>();
    c.FDiameter = input.Take<uint32_t>() % (MaxDiameter + 1);
    c.FSpeed = input.Take<int32_t>();
    c.FStep = input.Take<int32_t>();
    c.FMetrage = MetrageOf(c.FEvents, c.FDiameter);

    while (!input.Empty()) {
        const uint8_t choice = input.Take<uint8_t>();
        const auto op = static_cast<Operation>(choice % OperationCount);
        const int mode = choice / OperationCount % 5 - 1;
        const bool metrageWasCount = c.FMetrage == MetrageOf(c.FEvents, c.FDiameter);
        const Counter before = c;

        const bool completed = Run(c, op, mode, input);
        const auto what = [&](const char* fault) {
            return "operation " + std::to_string(op) + " in mode " + std::to_string(mode) + ": " + fault;
        };
        if (!completed) {
            Check(before.FSpeed == 0 || (op == Overflow && before.FDiameter == 0),
                  [&] { return what("division by zero with speed and diameter not 0"); });
        }
        if (op != Overflow && metrageWasCount)
            Check(c.FMetrage == MetrageOf(c.FEvents, c.FDiameter),
                  [&] { return what("the metrage is no longer the count's"); });
        const bool computesReading = op != Reset && op != StepSize && op != StoredSpeed;
        if (completed && computesReading)
            Check(c.FReading == ReadingOf(c.FMetrage, c.FSpeed, mode),
                  [&] { return what("the reading is not the metrage's"); });
        if (op == StepSize)
            Check(c.FStep >= 0 && c.FStep <= Counter::MaxStep, [&] { return what("the step left its range"); });
        CheckDisplay(c, mode);
    }
    return 0;
}
