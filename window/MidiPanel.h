// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QGroupBox>

#include <functional>
#include <string>

#include "settings/Settings.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;

namespace reelwise {

// The Tape window's MIDI section: MIDI on or off, the time code's rate and
// the offset that makes the counter's zero the DAW's time, and a line of
// how the ports went. A change (a tick, a rate chosen, an offset typed and
// left) hands the whole choice to the main window, which keeps it in the
// settings file and opens or closes the ports, and shows the line it
// answers. It keeps no state of its own: the device id and the ports'
// names stay as the file has them.
class MidiPanel : public QGroupBox {
    Q_OBJECT

public:
    // The choice taken; what to show of how it went.
    using Use = std::function<std::string(const MidiChoice&)>;

    MidiPanel(const MidiChoice& choice, const std::string& state, Use use, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(MidiPanel)

    QCheckBox* enabled;
    QComboBox* rate;
    QDoubleSpinBox* offset;  // seconds
    QLabel* state;

private:
    void Apply();

    MidiChoice choice_;  // the fields' choice, with what they do not show
    Use use_;
};

}  // namespace reelwise
