// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/WindowPlacement.h"

#include <algorithm>

namespace reelwise {

// Works in drawn frames throughout: the main window's frame is widened to its drawn extent, the
// tool window is fitted beside it, and the result is converted back to Qt's terms.
QRect PlaceBeside(const QRect& mainFrame, QSize size, const QMargins& frame, const QRect& available)
{
    const int width = std::min(size.width() + frame.left() + frame.right(), available.width());
    // This cap keeps the upper bound of the clamp below from falling under available.top(), which
    // std::clamp requires.
    const int height = std::min(size.height() + frame.top() + frame.bottom(), available.height());
    // QRect::right() is left + width - 1, hence the + 1 here and below.
    int x = mainFrame.right() + 1;
    if (x + width > available.right() + 1)
        x = mainFrame.left() - width;
    if (x < available.left())
        x = available.right() + 1 - width;
    const int y = std::clamp(mainFrame.top(), available.top(), available.bottom() + 1 - height);
    return {x, y, width, height};
}

QMargins DrawnFrame(const QMargins& reported)
{
    if (reported.top() > 0 && reported.left() == 0 && reported.right() == 0 && reported.bottom() == 0)
        return {ResizeBorder, reported.top(), ResizeBorder, ResizeBorder};
    return reported;
}

ToolWindowPlace PlaceToolWindow(const QRect& mainFrame, QSize size, const QMargins& reported, const QRect& available)
{
    const QMargins drawn = DrawnFrame(reported);
    const QMargins unreported = drawn - reported;
    // mainFrame already contains the reported margins, so only the difference is added: 507,395
    // 289x472 grows to 499,395 305x480.
    const QRect placed = PlaceBeside(mainFrame.marginsAdded(unreported), size, drawn, available);
    return {placed.topLeft() + QPoint(unreported.left(), unreported.top()), placed.size().shrunkBy(drawn)};
}

}  // namespace reelwise
