// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "cli/CommandLineValues.h"

#include "tape/PlanValues.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "cli/Command.h"
#include "cli/Printable.h"
#include "sensor/PortRates.h"
#include "counter/CounterFigures.h"
#include "display/CounterDisplay.h"
#include "display/FieldDesign.h"
#include "numbers/NumberText.h"
#include "runtime/Exception.h"

namespace reelwise {
namespace {

// Says on standard error that a parameter was held as the window's field
// holds it; the answer is that of the held value.
void NoteHeld(std::ostream& err, const char* option, const std::string& typed, const std::string& held,
              const char* field)
{
    // The typed text passes through Printable because it comes straight from the command line; the
    // held value is the program's own text and goes out as it is.
    err << "reelwise-cli: " << option << " " << Printable(typed) << " is held to " << held << " as the " << field
        << " field holds it\n";
}

}  // namespace

// ParseDecimal is given 0 decimals, so its result is the count itself, and 0 is then refused along
// with texts it cannot read.
int64_t ParseCount(const std::string& text, const char* option)
{
    const std::optional<int64_t> count = ParseDecimal(text, 0);
    if (!count || *count < 1)
        throw UsageError(std::string(option) + ": '" + text + "' is no whole number of 1 or more");
    return *count;
}

int64_t ParseWholeCount(const std::string& text, const char* option)
{
    // The minus is taken off here and put back at the end: "-17" is read as 17 and returned as
    // -17. The test for an empty text comes first because front() on an empty string is undefined.
    const bool negative = !text.empty() && text.front() == '-';
    const std::optional<int64_t> magnitude = ParseDecimal(negative ? text.substr(1) : text, 0);
    if (!magnitude)
        throw UsageError(std::string(option) + ": '" + text + "' is no whole count");
    return negative ? -*magnitude : *magnitude;
}

int ParseBaud(const std::string& text)
{
    // An option not given arrives as an empty text, so it has to be caught before ParseDecimal
    // would turn it into an error.
    if (text.empty())
        return DefaultSensorBaud;
    const std::optional<int64_t> baud = ParseDecimal(text, 0);
    if (!baud || !PortTakesBaud(*baud))
        throw UsageError("--baud: '" + text + "' is none of the rates a port takes here: " + PortBauds());
    return static_cast<int>(*baud);
}

int64_t ParseMetres(const std::string& text, const char* option)
{
    // With six decimals the scaled result is already in micrometres, so "2743.2" becomes
    // 2743200000 with no floating point in between.
    constexpr int64_t Farthest = int64_t{1} << 50;  // micrometres
    const std::optional<int64_t> micrometres = ParseDecimal(text, 6);
    if (!micrometres || *micrometres <= 0 || *micrometres > Farthest)
        throw UsageError(std::string(option) + ": '" + text + "' is no positive length in metres with at most six decimals");
    return *micrometres;
}

uint32_t ParseHubOption(const std::string& text)
{
    const std::optional<uint32_t> micrometres = ParseHub(text);
    if (!micrometres)
        throw UsageError("--hub: '" + text + "' is no " + std::string(HubRule));
    return *micrometres;
}

int ParseMode(const std::string& text)
{
    if (text == "none")
        return -1;
    // The length is tested too, so "10" is refused and not read as 1.
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '3')
        return text[0] - '0';
    throw UsageError("--mode: '" + text + "' is none of 0, 1, 2, 3 and none");
}

int32_t ParseSpeed(const std::string& text)
{
    // Three decimals give the counter's unit directly. The upper bound is tested on the 64-bit
    // value, before the cast to 32 bits could change it.
    const std::optional<int64_t> speed = ParseDecimal(text, 3);
    if (!speed || *speed <= 0 || *speed > std::numeric_limits<int32_t>::max())
        throw UsageError("--speed: '" + text + "' is no speed from 0.001 to 2147483.647 cm/s with at most three "
                         "decimals");
    return static_cast<int32_t>(*speed);
}

double ParseTyped(const std::string& text, const char* option)
{
    // The field's own error carries no option name. It is turned into a UsageError, so that the
    // user learns which option was wrong and the command ends with status 2.
    try {
        return TextToNumber(text);
    } catch (const Exception& error) {
        throw UsageError(std::string(option) + ": " + error.Message());
    }
}

double TypedCount(const std::string& text, const char* option, std::ostream& err)
{
    const double typed = ParseTyped(text, option);
    // Only the note uses the held value. The caller gets the number as typed and still has to hold
    // it to the field's range.
    if (IsHeldByField(typed, EventsFieldDesign))
        NoteHeld(err, option, text, FieldText(HeldToRange(typed, EventsFieldDesign), EventsFieldDesign), "events");
    return typed;
}

Counter StartWith(const std::string& diameterText, const std::string& speedText, int mode, std::ostream& err)
{
    Counter start;
    start.FSpeed = ParseSpeed(speedText);
    const double typed = ParseTyped(diameterText, "--diameter");
    start.ApplyDiameter(HeldToRange(typed, DiameterFieldDesign), mode);
    // The field holds its range and the counter whole micrometres.
    constexpr double MicrometresPerMillimetre = 1000;
    // Compares what was typed with what the counter took, in micrometres, allowing a millionth for
    // floating-point error. 25.4 mm is 25400 and passes silently; 25.4004 mm is 25400.4, and if
    // the counter holds 25400 the difference of 0.4 exceeds the allowed 0.0254, so the note is
    // written.
    if (std::abs(typed * MicrometresPerMillimetre - static_cast<double>(start.FDiameter)) >
        1e-6 * std::max(1.0, std::abs(typed * MicrometresPerMillimetre)))
        NoteHeld(err, "--diameter", diameterText, FieldText(DiameterInMillimetres(start.FDiameter), DiameterFieldDesign),
                 "diameter");
    return start;
}

}  // namespace reelwise
