// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

namespace reelwise {

// Makes standard output take the program's bytes as they are: Windows would
// otherwise add a CR before each LF (CR CR LF after a CSV's own CR LF).
// Nothing to do elsewhere. Call before anything is written.
void StandardOutputAsBytes();

}  // namespace reelwise
