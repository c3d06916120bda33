// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QMargins>
#include <QPoint>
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

// The frame a window may have on the screen, from its margins as Qt reports
// them. Qt on Windows 10 and later leaves a resizable window's side and
// bottom borders out of its frame, as Windows keeps them invisible; Wine
// draws them (4 pixels), so a window placed by the reported frame alone
// runs off the screen's edge and over its neighbour by that much. A frame
// reported with a top and nothing else gets a border of ResizeBorder pixels
// (Windows' own, at 96 dpi) on its other sides; any other is as reported.
//   +0/+23/+0/+0 -> +8/+23/+8/+8
//   +1/+30/+1/+1 -> +1/+30/+1/+1
//   +0/+0/+0/+0  -> +0/+0/+0/+0    (no frame: nothing to draw)
inline constexpr int ResizeBorder = 8;  // pixels
QMargins DrawnFrame(const QMargins& reported);

// A tool window's place beside the main one as QWidget::move and resize
// take it: the position of its frame as Qt reports frames, and its own size.
// `reported` are the main window's frame margins as Qt reports them, taken
// for the tool window's too (it is not shown yet to know its own); both
// windows' DrawnFrame is kept off each other and on the screen.
//   main frame (507,395 289x472), size 760x520, reported +0/+23/+0/+0,
//   screen 0,0 1366x768 -> drawn (590,217 776x551), moved to (598,217)
struct ToolWindowPlace {
    QPoint position;  // of the frame that Qt reports
    QSize size;       // without the frame
};
ToolWindowPlace PlaceToolWindow(const QRect& mainFrame, QSize size, const QMargins& reported, const QRect& available);

}  // namespace reelwise
