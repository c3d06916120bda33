// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The reel at the small sizes a desktop shows it (a title bar, a task bar, a
// menu): drawn for its size, so that it reads on a light and on a dark
// background alike, where a scaled-down drawing of the large reel is a pale
// grey blob on a light one.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <sstream>
#include <string>
#include <vector>

namespace {

struct Contrast {
    double edge;   // of the reel's outermost pixels, the share that stands out
    double whole;  // of all its pixels
};

// How the icon stands out of a background of grey level `background`
// (0 to 255): a pixel stands out when its luminance, laid over the
// background, differs from it by `levels` or more.
Contrast On(const QImage& icon, int background, int levels)
{
    const auto visible = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < icon.width() && y < icon.height() && qAlpha(icon.pixel(x, y)) >= 128;
    };
    const auto standsOut = [&](int x, int y) {
        const QColor colour = icon.pixelColor(x, y);
        const double alpha = colour.alphaF();
        const double luminance =
            (0.299 * colour.red() + 0.587 * colour.green() + 0.114 * colour.blue()) * alpha + background * (1 - alpha);
        return std::abs(luminance - background) >= levels;
    };
    int edge = 0, edgeOut = 0, whole = 0, wholeOut = 0;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            if (!visible(x, y))
                continue;
            ++whole;
            wholeOut += standsOut(x, y) ? 1 : 0;
            if (visible(x + 1, y) && visible(x - 1, y) && visible(x, y + 1) && visible(x, y - 1))
                continue;
            ++edge;
            edgeOut += standsOut(x, y) ? 1 : 0;
        }
    }
    return {edge == 0 ? 0 : double(edgeOut) / edge, whole == 0 ? 0 : double(wholeOut) / whole};
}

TEST(Icon, TheSmallSizesReadOnLightAndDark)
{
    constexpr int Light = 255, Dark = 32;
    std::istringstream files(SMALL_ICON_FILES);  // the small sizes this platform's program carries
    int checked = 0;
    for (std::string file; std::getline(files, file, '|');) {
        SCOPED_TRACE(file);
        const QImage icon(QString::fromStdString(file));
        ASSERT_FALSE(icon.isNull());
        // On light: a rim dark enough to draw the reel's outline.
        EXPECT_GE(On(icon, Light, 100).edge, 0.9);
        // On dark: a flange light enough to show the reel.
        EXPECT_GE(On(icon, Dark, 80).whole, 0.3);
        ++checked;
    }
    EXPECT_GE(checked, 2);
}

}  // namespace
