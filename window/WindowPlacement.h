// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace reelwise {

// Where a tool window opens beside the main one, all of it on the screen:
// right of the main window's frame where there is room, else left of it,
// else over it at the screen's right edge; its top level with the main
// window's, moved up as far as its height needs. A window taller or wider
// than the screen's free area is made to fit it. `mainFrame` and the result
// are frames (title bar and borders included, which `frame` gives for the
// window placed); `size` is the window's own size without them.
//   main frame (507,365 291x481), size 600x700, frame +1/+30/+1/+1,
//   screen 0,0 1600x1000 -> frame (798,269 602x731)
QRect PlaceBeside(const QRect& mainFrame, QSize size, const QMargins& frame, const QRect& available);

}  // namespace reelwise
