// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime/Exception.h"

namespace reelwise {

// How a number field writes its number. The program's fields all use
// ffFixed; the others are kept simple.
enum TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// Writes a double as text. The value is first taken to its nearest
// 18-significant-digit decimal (ties to the even digit), then rounded half up
// to the digits that the format keeps. Precision counts as 2..18.
//
// ffFixed keeps min(E + digits, precision) significant digits, E being the
// count of digits before the point, and shows exactly `digits` decimals (18 at
// most); a number with more than `precision` integer digits is written in
// exponent form. Zero never has a minus sign.
//   NumberToText(0, ffFixed, 5, 5)        -> "0.00000"
//   NumberToText(37.9, ffFixed, 6, 3)     -> "37.900"
//   NumberToText(0.125, ffFixed, 11, 2)   -> "0.13"
//   NumberToText(-2.5, ffFixed, 11, 0)    -> "-3"
//   NumberToText(-0.0004, ffFixed, 11, 3) -> "0.000"
//   NumberToText(123.456, ffFixed, 5, 3)  -> "123.460"
//   NumberToText(123.4, ffFixed, 2, 1)    -> "1.2E2"
//   NumberToText(999.7, ffFixed, 3, 0)    -> "1E3"
//   NumberToText(NaN, ...)                -> "NAN";  -infinity -> "-INF"
// ffGeneral: the shortest form with at most `precision` significant digits,
// in exponent form when E > precision or E < -3:  0.00001 -> "1E-5".
// ffExponent: one digit, `precision` - 1 decimals, "E", sign, at least
// `digits` digits of power:  1234.5 (4, 2) -> "1.235E+03".
// ffNumber: ffFixed with "," between groups of three integer digits ("." when
// the decimal separator is ","):  1234567.891 (11, 2) -> "1,234,567.89".
// ffCurrency: "$" before the ffNumber form, "-" before that when negative.
std::string NumberToText(double value, TFloatFormat format, uint8_t precision, uint8_t digits,
                         char decimalSeparator = '.');

// Reads a typed number. Accepted, and nothing else: spaces, an optional sign,
// digits with an optional decimal separator and further digits (at least a
// digit or the separator), an optional exponent ("E" or "e", optional sign,
// digits, possibly none), spaces. The exponent may not go on past 500.
// The result is the nearest double.
//   TextToNumber(" 12.5 ") -> 12.5     TextToNumber("+3") -> 3
//   TextToNumber("1e")     -> 1        TextToNumber(".")  -> 0
// Throws EConvertError "'<text>' is not a valid floating point value" for
// any other text and for a value beyond the extended range (about 1.19e4932),
// EOverflow "Floating point overflow" for a value beyond the largest double.
// A value below the smallest double becomes zero or subnormal.
double TextToNumber(std::string_view text, char decimalSeparator = '.');

}  // namespace reelwise
