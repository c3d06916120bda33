// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "counter/Counter.h"

#include "numbers/DecimalText.h"

namespace reelwise {

// The values that reelwise-cli's options take, read strictly: a text that
// is no such value is a UsageError naming the option.


// A whole number of 1 or more (--every, --max, --rows).
//   ParseCount("16", "--every") -> 16      ParseCount("0", "--every") -> UsageError
int64_t ParseCount(const std::string& text, const char* option);

// A board's count, any sign: "-17" -> -17; anything else is a UsageError.
int64_t ParseWholeCount(const std::string& text, const char* option);

// A length of tape in metres (--metres, --pack, --slip-at), more than 0
// with at most six decimals, in micrometres, up to 2^50 um (a million km:
// a run, a pack and a slip stay within reach of every sum of them).
//   ParseMetres("2743.2") -> 2743200000      ParseMetres("0") -> UsageError
int64_t ParseMetres(const std::string& text, const char* option = "--metres");

// A supply reel's hub across in millimetres (--hub), as the Tape window
// and the settings file take it, in micrometres.
//   ParseHubOption("114.3") -> 114300     ParseHubOption("9") -> UsageError
uint32_t ParseHubOption(const std::string& text);

// A serial port's baud rate (--baud), one that this platform's ports take;
// the default where none is given.
//   ParseBaud("") -> 115200     ParseBaud("9600") -> 9600     ParseBaud("12345") -> UsageError (POSIX)
int ParseBaud(const std::string& text);

// The mode selector's index: "0" to "3", or "none" for -1.
int ParseMode(const std::string& text);

// The speed as the settings file carries it: cm/s times 1000 (19.05 is
// 19050), the counter's unit of 10 micrometres per second; 0.001 to
// 2147483.647 with at most three decimals.
int32_t ParseSpeed(const std::string& text);

// A number typed into one of the window's fields, read as the field reads it.
double ParseTyped(const std::string& text, const char* option);

// A count typed into the events field, with a note on `err` where the
// field holds it to its range.
double TypedCount(const std::string& text, const char* option, std::ostream& err);

// The reset counter with the diameter (as typed into the diameter field,
// with a note where the field holds it) and the speed taken over as the
// window takes them.
Counter StartWith(const std::string& diameterText, const std::string& speedText, int mode, std::ostream& err);

}  // namespace reelwise
