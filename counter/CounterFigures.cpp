#include "counter/CounterFigures.h"

#include "runtime/Exception.h"

namespace reelwise {
namespace {

// The doubles nearest the decimal constants, widened: the product is formed
// with these exact values, not with the decimal fractions.
constexpr long double MetresPerMicrometre = 0.000001;
constexpr long double SecondsPerTenth = 0.1;
constexpr long double MillimetresPerMicrometre = 0.001;

}  // namespace

double MetrageInMetres(int64_t metrage)
{
    return static_cast<double>(static_cast<long double>(metrage) * MetresPerMicrometre);
}

double RawTimeInSeconds(int64_t metrage, int32_t speed)
{
    if (speed == 0) {
        if (metrage == 0)
            throw EInvalidOp();
        throw EZeroDivide();
    }
    // Divide first, then scale: the quotient is the raw time in tenths.
    const long double tenths = static_cast<long double>(metrage) / static_cast<long double>(speed);
    return static_cast<double>(tenths * SecondsPerTenth);
}

double DiameterInMillimetres(uint32_t diameter)
{
    return static_cast<double>(static_cast<long double>(diameter) * MillimetresPerMicrometre);
}

}  // namespace reelwise
