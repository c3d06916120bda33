// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "counter/CounterFigures.h"

#include "counter/CounterConstants.h"
#include "counter/Extended.h"
#include "runtime/Exception.h"

namespace reelwise {
namespace {

// The doubles nearest the decimal constants, taken exactly into the extended
// format: the products are formed with these values, not with the decimal
// fractions.
constexpr Extended MetresPerMicrometre = ExtendedOf(0.000001);
constexpr Extended SecondsPerTenth = ExtendedOf(0.1);
constexpr Extended MillimetresPerMicrometre = ExtendedOf(0.001);

}  // namespace

double MetrageInMetres(int64_t metrage)
{
    return ToDouble(Multiply(ExtendedOf(metrage), MetresPerMicrometre));
}

double RawTimeInSeconds(int64_t metrage, int32_t speed)
{
    if (speed == 0) {
        if (metrage == 0)
            throw EInvalidOp();
        throw EZeroDivide();
    }
    // Divide first, then scale: the quotient is the raw time in tenths. The
    // selector's speeds, which are nearly always the one set, are divided by
    // as constants: several times quicker.
    const Extended tenths = [&] {
        switch (speed) {
        case SelectorSpeeds[0]:
            return Quotient<SelectorSpeeds[0]>(metrage);
        case SelectorSpeeds[1]:
            return Quotient<SelectorSpeeds[1]>(metrage);
        case SelectorSpeeds[2]:
            return Quotient<SelectorSpeeds[2]>(metrage);
        default:
            return Quotient(metrage, speed);
        }
    }();
    return ToDouble(Multiply(tenths, SecondsPerTenth));
}

double DiameterInMillimetres(uint32_t diameter)
{
    return ToDouble(Multiply(ExtendedOf(int64_t{diameter}), MillimetresPerMicrometre));
}

}  // namespace reelwise
