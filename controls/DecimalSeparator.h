// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

class QLocale;

namespace reelwise {

// The decimal separator that the number fields show and read: the locale's,
// when it is one 8-bit character, "." otherwise (a locale such as Arabic
// writes U+066B, which the fields' 8-bit number texts cannot hold).
char DecimalSeparatorOf(const QLocale& locale);

// The separator of the user's locale, as the system sets it.
char DecimalSeparator();

}  // namespace reelwise
