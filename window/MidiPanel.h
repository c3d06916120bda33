// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QGroupBox>

#include <functional>
#include <string>
#include <vector>

#include "settings/Settings.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace reelwise {

// The Tape window's MIDI section: MIDI on or off, the time code's rate, the
// offset that makes the counter's zero the DAW's time, the device id
// machine control answers to, the ports out and in, a line of how the
// ports went and one of the last machine control command that came. A
// change (a tick, a rate chosen, a number or a port typed and left, a port
// picked) hands the whole choice to the main window, which keeps it in the
// settings file, opens or closes the ports, and answers the line to show.
class MidiPanel : public QGroupBox {
    Q_OBJECT

public:
    // The choice taken; what to show of how it went.
    using Use = std::function<std::string(const MidiChoice&)>;
    // The ports the MIDI system offers now, asked as a port list opens
    // (a DAW started after the window is listed); none: no list.
    using PortLister = std::function<std::vector<std::string>()>;

    MidiPanel(const MidiChoice& choice, const std::string& state, Use use, PortLister outPorts = {},
              PortLister inPorts = {}, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(MidiPanel)

    // The last machine control command, in the main window's words
    // ("MMC: locate 01:00:05:12"); empty hides the line.
    void ShowCommand(const QString& line);
    // Where the MIDI system makes no port of the program's own (Windows),
    // an empty port field opens none: its hint asks for a port's name.
    void OfferOwnPorts(bool offered);

    QCheckBox* enabled;
    QComboBox* rate;
    QDoubleSpinBox* offset;  // seconds
    QSpinBox* deviceId;      // 0 to 127
    QComboBox* outPort;      // editable: empty is the program's own port
    QComboBox* inPort;
    QLabel* state;
    QLabel* command;

private:
    void Apply();

    MidiChoice choice_;  // the choice the fields show, as last handed on
    Use use_;
};

}  // namespace reelwise
