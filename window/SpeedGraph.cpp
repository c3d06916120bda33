// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/SpeedGraph.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "tape/SpeedGraphFigures.h"

namespace reelwise {
namespace {

constexpr int SizeHintWidth = 320;   // px
constexpr int SizeHintHeight = 140;  // px: room for four ticks' labels; at least MinimumHeight
constexpr int Gap = 4;               // px between a label and its axis
constexpr int TickLength = 3;        // px
constexpr int PointPen = 2;          // px: the points' line, the graph's plotted colour
constexpr int BandAlpha = 70;        // of 255: the band lets the grid and points show through
constexpr int MarkSize = 4;          // px: the restart's triangle, half its base
constexpr double CentimetresPerMicrometre = 1e-4;
const char* const SpeedUnit = "cm/s";
const char* const TimeUnit = "s";

bool SameFigure(const SpeedHistory& a, const SpeedHistory& b)
{
    return a.from == b.from && a.to == b.to && a.points == b.points && a.restarts == b.restarts &&
           a.fitFrom == b.fitFrom && a.fitTo == b.fitTo && a.nominalMicrometresPerSecond == b.nominalMicrometresPerSecond &&
           a.reading.measured == b.reading.measured && a.reading.motion == b.reading.motion &&
           a.reading.micrometresPerSecond == b.reading.micrometresPerSecond &&
           a.reading.uncertaintyPercent == b.reading.uncertaintyPercent;
}

}  // namespace

SpeedGraph::SpeedGraph(QWidget* parent) : QWidget(parent)
{
    setMinimumHeight(MinimumHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setAccessibleName(QStringLiteral("Speed graph"));
    setAccessibleDescription(QString::fromStdString(SpeedGraphText(history_)));
}

QSize SpeedGraph::sizeHint() const
{
    return {SizeHintWidth, SizeHintHeight};
}

QSize SpeedGraph::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("000.00 ")) * 3, MinimumHeight};
}

void SpeedGraph::Show(const SpeedHistory& history)
{
    // Called at most once a frame; an unchanged figure costs no paint.
    if (SameFigure(history, history_))
        return;
    history_ = history;
    const QString description = QString::fromStdString(SpeedGraphText(history_));
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
    update();
}

void SpeedGraph::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    const QPalette& colours = palette();
    painter.fillRect(rect(), colours.color(QPalette::Base));
    painter.setPen(colours.color(QPalette::Mid));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const double window = history_.to - history_.from;
    const GraphAxis speeds = SpeedAxis(history_);
    const GraphAxis times = TimeAxis(window);
    const QFontMetrics metrics = fontMetrics();
    if (speeds.ticks.empty() || times.ticks.empty()) {
        painter.setPen(colours.color(QPalette::PlaceholderText));
        const bool standing = history_.reading.motion == TapeMotion::Standing;
        painter.drawText(rect(), Qt::AlignCenter, standing ? QStringLiteral("standing") : QStringLiteral("measuring"));
        return;
    }

    // The plot's rectangle: the speeds' labels on the left, the times'
    // below, the speeds' unit on a line of its own above them.
    int labelWidth = metrics.horizontalAdvance(QString::fromLatin1(SpeedUnit));
    for (const double tick : speeds.ticks)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(
                                              QString::fromStdString(TickText(tick, speeds.step, CentimetresPerMicrometre))));
    const int line = metrics.height();
    const int right = metrics.horizontalAdvance(QStringLiteral("0 s")) / 2 + Gap;  // the last time label's half
    const QRect plot(labelWidth + 2 * Gap, line + Gap / 2, width() - labelWidth - 2 * Gap - right,
                     height() - 2 * line - 2 * Gap);
    if (plot.width() <= 0 || plot.height() <= 0)
        return;
    auto x = [&](double seconds) {
        return plot.left() + (seconds - history_.from) / window * plot.width();
    };
    auto y = [&](double speed) {
        return plot.bottom() - (speed - speeds.low) / (speeds.high - speeds.low) * plot.height();
    };

    // Grid and ticks.
    const QColor text = colours.color(QPalette::Text);
    QColor grid = colours.color(QPalette::Mid);
    for (const double tick : speeds.ticks) {
        const int at = static_cast<int>(std::lround(y(tick)));
        painter.setPen(grid);
        painter.drawLine(plot.left(), at, plot.right(), at);
        painter.setPen(text);
        painter.drawLine(plot.left() - TickLength, at, plot.left(), at);
        const QString label = QString::fromStdString(TickText(tick, speeds.step, CentimetresPerMicrometre));
        painter.drawText(QRect(0, at - line / 2, labelWidth + Gap, line), Qt::AlignRight | Qt::AlignVCenter, label);
    }
    painter.drawText(QRect(0, 0, labelWidth + Gap, line), Qt::AlignRight | Qt::AlignTop, QString::fromLatin1(SpeedUnit));
    for (const double tick : times.ticks) {
        const int at = static_cast<int>(std::lround(x(history_.to + tick)));
        painter.setPen(text);
        painter.drawLine(at, plot.bottom(), at, plot.bottom() + TickLength);
        QString label = QString::fromStdString(TickText(tick, times.step, 1));
        if (tick == 0)
            label += QLatin1Char(' ') + QString::fromLatin1(TimeUnit);
        const int labelWidthHere = metrics.horizontalAdvance(label);
        const int left = std::clamp(at - labelWidthHere / 2, 0, std::max(0, width() - labelWidthHere));
        painter.drawText(QRect(left, plot.bottom() + TickLength + Gap / 2, labelWidthHere, line), Qt::AlignCenter, label);
    }
    painter.setPen(text);
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    painter.setClipRect(plot);

    // The nominal speed, dashed, under everything measured.
    if (history_.nominalMicrometresPerSecond > 0) {
        painter.setPen(QPen(text, 1, Qt::DashLine));
        const double at = y(history_.nominalMicrometresPerSecond);
        painter.drawLine(QPointF(plot.left(), at), QPointF(plot.right(), at));
    }

    const QColor plotted = colours.color(QPalette::Highlight);
    // The fit's band: its speed +- its uncertainty over the counts it spans.
    if (history_.fitTo > history_.fitFrom) {
        const double speed = history_.reading.micrometresPerSecond;
        const double band = std::abs(speed) * history_.reading.uncertaintyPercent / 100;
        QColor fill = plotted;
        fill.setAlpha(BandAlpha);
        const QRectF area(QPointF(x(history_.fitFrom), y(speed + band)), QPointF(x(history_.fitTo), y(speed - band)));
        painter.fillRect(area.normalized(), fill);
        painter.setPen(QPen(plotted.darker(), 1));
        painter.drawLine(QPointF(x(history_.fitFrom), y(speed)), QPointF(x(history_.fitTo), y(speed)));
    }

    // The restarts: a dotted line down the plot with a triangle at its
    // top, in the text's colour (a link's is often dark blue on a dark
    // theme's base).
    const QColor restart = text;
    for (const double seconds : history_.restarts) {
        const double at = x(seconds);
        painter.setPen(QPen(restart, 1, Qt::DotLine));
        painter.drawLine(QPointF(at, plot.top()), QPointF(at, plot.bottom()));
        painter.setPen(Qt::NoPen);
        painter.setBrush(restart);
        const QPointF triangle[] = {{at - MarkSize, static_cast<double>(plot.top())},
                                    {at + MarkSize, static_cast<double>(plot.top())},
                                    {at, static_cast<double>(plot.top() + 2 * MarkSize)}};
        painter.drawPolygon(triangle, 3);
    }

    // The points, joined within a run, in the plotted colour exactly: no
    // antialiasing, so that each pixel on them is that colour.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(plotted, PointPen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    QPainterPath path;
    for (const SpeedHistory::Point& point : history_.points) {
        const QPointF at(x(point.seconds), y(point.micrometresPerSecond));
        if (point.startsRun || path.elementCount() == 0)
            path.moveTo(at);
        else
            path.lineTo(at);
        // A run of one point still shows.
        painter.drawPoint(at);
    }
    painter.drawPath(path);
}

}  // namespace reelwise
