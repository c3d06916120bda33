// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QWidget>

#include "tape/SpeedMeter.h"

namespace reelwise {

// The tape's speed over the meter's window, as a locator's velocity graph:
// the speeds between counts, the fit's speed with its band over the span
// it was fitted on, the nominal speed's line, and a mark where a
// standstill or a turn began a new fit. Time runs left to right up to now
// (0 s); speeds in cm/s. It draws what it is given and computes nothing of
// the tape: its screen reader's name tells the figure in words.
class SpeedGraph : public QWidget {
    Q_OBJECT

public:
    static constexpr int MinimumHeight = 100;  // px: the Tape window still fits an 800 px screen

    explicit SpeedGraph(QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(SpeedGraph)

    // The history to draw from now on; repainted when it is not the one shown.
    void Show(const SpeedHistory& history);
    const SpeedHistory& Shown() const { return history_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SpeedHistory history_;
};

}  // namespace reelwise
