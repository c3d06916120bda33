// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tape/SpeedMeter.h"
#include "tape/SupplyReel.h"
#include "tape/TapeLength.h"

namespace reelwise {

// How the tape's figures read, in the Tape window and in `reelwise-cli`.

// "standing", "playing", "winding forward", "winding back"; "" unknown.
std::string MotionText(TapeMotion motion);

// A speed in cm/s to two decimals: "19.03"; a deviation and its
// uncertainty in percent to two: "-0.11", "0.05".
std::string SpeedCentimetresText(double micrometresPerSecond);
std::string PercentText(double percent, bool signed_);

// A speed (10 um/s) in cm/s as a deck's speeds are named: to two
// decimals, or three where the third is not 0: 19050 -> "19.05",
// 9525 -> "9.525", 38100 -> "38.10", 4762 -> "4.762".
std::string SpeedNameText(int32_t speed);

// The meter's line: what the tape does, with its speed where it is
// measured, and while it plays how far that lies from the deck's speed it
// plays at, named where the selected speed is not that one to the
// hundredth of a cm/s (4.76 selected is 4.7625, 1 7/8 in/s).
//   playing:                 "19.03 cm/s  -0.11 % +-0.05 %"
//   at another speed:        "9.53 cm/s  +0.02 % +-0.05 % of 9.525 cm/s, not the selected 19.05"
//   with none selected:      "19.03 cm/s  -0.11 % +-0.05 % of 19.05 cm/s, none selected"
//   a board's clock that no arrival checks (a log played back at once):
//                            "19.03 cm/s  -0.11 % +-0.05 % by the board's clock, unchecked"
//   winding back:            "winding back 152.30 cm/s"
//   standing:                "standing"
//   too few counts:          "measuring"
std::string SpeedLine(const SpeedReading& reading);

// A distance in metres with its sign, to the millimetre, truncated toward
// zero from micrometres: 12345678 -> "+12.345 m", -999 -> "-0.000 m".
std::string SignedMetresText(int64_t micrometres);
// A time in tenths with its sign, as hours, minutes and seconds:
// 12345 -> "+0:20:34.5", -7 -> "-0:00:00.7"; none: "-".
std::string SignedTimeText(std::optional<int64_t> tenths);

// The tape that remains by the tape's length, at the selected speed:
//   "+548.520 m, +0:47:59.3 at the selected speed (from the tape's length)"
//   "...; the recording does not fit (from the tape's length)"
std::string LengthLine(const RemainingTape& left);

// A measured figure to the digits its uncertainty supports: the
// uncertainty to two significant digits, the figure to the same place, at
// most `decimals` decimals (the resolution it is measured in).
//   MeasuredText(543.566, 23.067, 3, "m") -> "+544 m +-23 m"
//   MeasuredText(143.6157, 1.2, 3, "m") -> "+143.6 m +-1.2 m"
//   MeasuredText(35.018, 0.35, 2, "um", false) -> "35.02 um +-0.35 um"
std::string MeasuredText(double value, double uncertainty, int decimals, const char* unit, bool signed_ = true);
// A time in tenths to the nearest second: 7535 -> "+0:12:34"; none: "-".
std::string SignedWholeSecondsText(std::optional<int64_t> tenths);

// What the supply reel tells of the tape on it, at a speed (10 um/s), and
// whether a recording (tenths) fits in what surely remains:
//   known:     "+123.5 m +-1.2 m, +0:10:48 at the selected speed
//               (from the supply reel; its pack's pitch 35.02 um +-0.40 um, tape and air)"
//   (each figure to the digits its uncertainty supports; the time to the
//   tenth where it is known to a second)
//   learning:  "measuring the supply reel: 4 of 10 turns"
//              "measuring the supply reel: 23 turns, its pack's pitch not yet known"
//   backwards: "the roller counts backwards against the supply reel: swap its A and B wires"
//   no reel:   ""
std::string ReelLine(const ReelEstimate& estimate, int32_t speed, std::optional<int64_t> recordingTenths = std::nullopt);
// The slips and silences that the reel and the roller show together:
//   "none"     "2: the reel turned while the roller stood 1, a turn off the
//               pack's trend 1, the reel sensor silent 0"
std::string ReelFaultsText(const ReelFaults& faults);

}  // namespace reelwise
