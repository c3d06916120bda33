// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

namespace reelwise {

// Letter case of the ASCII letters only: names in the settings file and the
// executable's name are compared and shown byte for byte otherwise, whatever
// the user's locale.
constexpr char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace reelwise
