// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "controls/DecimalSeparator.h"

#include <QLocale>
#include <QString>

namespace reelwise {

namespace {
constexpr char FallbackSeparator = '.';
constexpr char16_t Largest8BitCharacter = 0xFF;
}  // namespace

char DecimalSeparatorOf(const QLocale& locale)
{
    const QString point = locale.decimalPoint();
    if (point.size() != 1 || point.front().unicode() > Largest8BitCharacter)
        return FallbackSeparator;
    return static_cast<char>(point.front().unicode());
}

char DecimalSeparator()
{
    // QLocale() is the system's locale: the program never sets another.
    return DecimalSeparatorOf(QLocale());
}

}  // namespace reelwise
