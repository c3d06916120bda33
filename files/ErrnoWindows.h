// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

namespace reelwise {

// Sets errno to the code that the file layer's callers understand for a
// Windows error (GetLastError's): ENOENT, EEXIST, EACCES, EBUSY for a file
// another program holds, ENOSPC, EPIPE for a reader that has gone, EIO for
// the rest.
void SetErrnoFromWindowsError(unsigned long error);

}  // namespace reelwise
