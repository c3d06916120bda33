// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <ostream>
#include <string_view>

namespace reelwise {

// How a command-line answer ends: success only once all of it has left.
//
// The status after writing an answer to `out`: 0 once it is flushed whole;
// 1 when it could not be written, with "<program>: cannot write the
// answer: <reason>" on `err` (a full disk: "No space left on device").
// A closed pipe (`| head -1`) ends with 1 quietly: the reader has what it
// wanted.
//   reelwise --version > /dev/full  -> 1, "reelwise: cannot write the answer: No space left on device"
int AnswerStatus(std::ostream& out, std::ostream& err, std::string_view program);

// The same for a write that failed with the system's error number `error`
// (0 when the stream gave no reason).
int AnswerNotWrittenStatus(int error, std::ostream& err, std::string_view program);

}  // namespace reelwise
