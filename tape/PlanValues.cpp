// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "tape/PlanValues.h"

#include "numbers/DecimalText.h"

namespace reelwise {
namespace {

constexpr int64_t TenthsPerMinuteTenth = 60;  // a tenth of a minute is 6 s

// A whole count of 10^-decimals as a decimal without trailing zeros.
std::string Decimal(int64_t value, int decimals)
{
    int64_t unit = 1;
    for (int i = 0; i < decimals; ++i)
        unit *= 10;
    std::string fraction = std::to_string(value % unit);
    fraction.insert(0, static_cast<size_t>(decimals) - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return std::to_string(value / unit) + (fraction.empty() ? "" : "." + fraction);
}

}  // namespace

bool IsTapeLength(int64_t micrometres)
{
    return micrometres > 0 && micrometres <= MaxTapeLength;
}

std::optional<int64_t> ParseTapeLength(std::string_view metres)
{
    const std::optional<int64_t> micrometres = ParseDecimal(metres, 6);
    if (!micrometres || !IsTapeLength(*micrometres))
        return std::nullopt;
    return micrometres;
}

bool IsRecording(int64_t tenths)
{
    return tenths > 0 && tenths <= MaxRecordingTenths;
}

std::optional<int64_t> ParseRecording(std::string_view minutes)
{
    // Read in tenths of a minute first: a number of 18 digits stays a
    // number, and the bound comes before the product.
    const std::optional<int64_t> minuteTenths = ParseDecimal(minutes, 1);
    if (!minuteTenths || *minuteTenths > MaxRecordingTenths / TenthsPerMinuteTenth)
        return std::nullopt;
    const int64_t tenths = *minuteTenths * TenthsPerMinuteTenth;
    return IsRecording(tenths) ? std::optional<int64_t>(tenths) : std::nullopt;
}

bool IsHub(int64_t micrometres)
{
    return micrometres >= MinHubDiameter && micrometres <= MaxHubDiameter;
}

std::optional<uint32_t> ParseHub(std::string_view millimetres)
{
    const std::optional<int64_t> micrometres = ParseDecimal(millimetres, 3);
    if (!micrometres || !IsHub(*micrometres))
        return std::nullopt;
    return static_cast<uint32_t>(*micrometres);
}

std::string MetresText(int64_t micrometres)
{
    return Decimal(micrometres, 6);
}

std::string RecordingText(int64_t tenths)
{
    // Kept in tenths of a second, typed in tenths of a minute.
    return Decimal(tenths / TenthsPerMinuteTenth, 1);
}

std::string HubText(uint32_t micrometres)
{
    return Decimal(micrometres, 3);
}

}  // namespace reelwise
