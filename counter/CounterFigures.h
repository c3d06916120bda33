// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>

namespace reelwise {

// The numbers that the window's fields show for the counter's state.
//
// Each is formed in the extended format (a 64-bit significand, Extended.h),
// the same on every platform, from the
// exact integer and the double nearest the decimal constant, and handed back
// as the nearest double, so that the figures are those of the counter the
// tool emulates, not of a shorter double computation.

// Metrage in metres: micrometres times 0.000001.
//   MetrageInMetres(1234567) -> 1.234567
double MetrageInMetres(int64_t metrage);

// Raw time in seconds: micrometres divided by the speed (10 um/s) gives
// tenths of a second, times 0.1.
//   RawTimeInSeconds(19050000, 19050) -> 100
// A speed of 0 throws EZeroDivide, or EInvalidOp when the metrage is 0 too:
// a division by zero is an error here, never an infinity.
double RawTimeInSeconds(int64_t metrage, int32_t speed);

// Roller diameter in millimetres: micrometres times 0.001.
//   DiameterInMillimetres(37900) -> 37.9
double DiameterInMillimetres(uint32_t diameter);

}  // namespace reelwise
