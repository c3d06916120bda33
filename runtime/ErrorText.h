// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <string>
#include <string_view>

namespace reelwise {

// The text of the error box for an error's message: a "." is added when the
// message ends in a character that sorts after "." (8-bit code order), so
// that the run time's short messages read as sentences.
//   "Division by zero"      -> "Division by zero."
//   "Stream write error."   -> "Stream write error."
//   "Cannot create file /a/reelwise.ini" -> "... /a/reelwise.ini."
//   "Done!" -> "Done!"      ""  -> ""
std::string ErrorBoxText(std::string_view message);

// The application's title, which captions its error boxes: the executable's
// file name up to its first ".", every letter after the first in lower case.
//   "/opt/bin/reelwise" -> "reelwise"     "C/TOOL.EXE" -> "Tool"
std::string ApplicationTitle(std::string_view executablePath);

}  // namespace reelwise
