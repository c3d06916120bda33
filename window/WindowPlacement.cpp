// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/WindowPlacement.h"

#include <algorithm>

namespace reelwise {

QRect PlaceBeside(const QRect& mainFrame, QSize size, const QMargins& frame, const QRect& available)
{
    const int width = std::min(size.width() + frame.left() + frame.right(), available.width());
    const int height = std::min(size.height() + frame.top() + frame.bottom(), available.height());
    int x = mainFrame.right() + 1;
    if (x + width > available.right() + 1)
        x = mainFrame.left() - width;
    if (x < available.left())
        x = available.right() + 1 - width;
    const int y = std::clamp(mainFrame.top(), available.top(), available.bottom() + 1 - height);
    return {x, y, width, height};
}

}  // namespace reelwise
