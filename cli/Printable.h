// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <string>
#include <string_view>

namespace reelwise {

// A text from the command line or a file, fit to be written into a message
// or a row for a person: control characters (a typed ESC, a line break)
// shown escaped, so that none of them reaches the terminal as what it is.
//   Printable("a\x1b[2Jb") -> "a\\x1b[2Jb"      Printable("tab\there") -> "tab\\there"
std::string Printable(std::string_view text);

}  // namespace reelwise
