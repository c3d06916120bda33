// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The console of Windows.
#include "files/Console.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>

namespace reelwise {

void StandardOutputAsBytes()
{
    ::_setmode(::_fileno(stdout), _O_BINARY);
}

}  // namespace reelwise
