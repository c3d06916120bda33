// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/MidiPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QAbstractItemView>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <utility>

namespace reelwise {
namespace {

constexpr int OffsetDecimals = 3;  // ms, as the settings file keeps it
// Machine control's device ids; the highest is every device's.
constexpr int LowestDeviceId = 0;
constexpr int EveryDeviceId = 127;
const QString OwnPort = QStringLiteral("Reelwise's own port");
constexpr int PortListWidth = 240;  // px: a DAW's port's whole name

// A port's field: any name may be typed (a port that is not there yet, a
// part of a name); its list is asked anew each time it opens, so that it
// shows the ports as they are then, and the text typed stays.
class PortBox : public QComboBox {
public:
    PortBox(MidiPanel::PortLister lister, const std::string& name, QWidget* parent)
        : QComboBox(parent), lister_(std::move(lister))
    {
        setEditable(true);
        // A name typed is the choice; it is not added to the system's list.
        setInsertPolicy(QComboBox::NoInsert);
        setEditText(QString::fromStdString(name));
    }

    void showPopup() override
    {
        if (lister_) {
            const QString typed = currentText();
            clear();
            for (const std::string& port : lister_())
                addItem(QString::fromStdString(port));
            setEditText(typed);
        }
        QComboBox::showPopup();
    }

private:
    MidiPanel::PortLister lister_;
};

}  // namespace

MidiPanel::MidiPanel(const MidiChoice& choice, const std::string& stateLine, Use use, PortLister outPorts,
                     PortLister inPorts, QWidget* parent)
    : QGroupBox(QStringLiteral("MIDI for a DAW"), parent), choice_(choice), use_(std::move(use))
{
    setObjectName(QStringLiteral("midi"));
    enabled = new QCheckBox(QStringLiteral("Time code out, machine control in"), this);
    enabled->setChecked(choice.enabled);
    rate = new QComboBox(this);
    for (int code = 0; code < midi::FrameRateCount; ++code)
        rate->addItem(QString::fromLatin1(midi::RateName(static_cast<midi::FrameRate>(code))), code);
    rate->setCurrentIndex(static_cast<int>(choice.rate));
    offset = new QDoubleSpinBox(this);
    offset->setDecimals(OffsetDecimals);
    offset->setRange(-MidiChoice::LongestOffset, MidiChoice::LongestOffset);
    offset->setSuffix(QStringLiteral(" s"));
    offset->setValue(choice.offsetSeconds);
    deviceId = new QSpinBox(this);
    deviceId->setRange(LowestDeviceId, EveryDeviceId);
    deviceId->setValue(choice.deviceId);  // within 0 to 127 as the file is read
    outPort = new PortBox(std::move(outPorts), choice.outPort, this);
    inPort = new PortBox(std::move(inPorts), choice.inPort, this);
    state = new QLabel(QString::fromStdString(stateLine), this);
    state->setWordWrap(true);
    command = new QLabel(this);
    command->setWordWrap(true);
    command->setVisible(false);
    // Two fields a row where they are short: the Tape window, its MIDI
    // section and all, stays within a small screen's height.
    auto* grid = new QGridLayout(this);
    const auto label = [this](const char* text, QWidget* field) {
        auto* name = new QLabel(QString::fromUtf8(text), this);
        name->setBuddy(field);
        return name;
    };
    grid->addWidget(enabled, 0, 0, 1, 4);
    grid->addWidget(label("Frames a second:", rate), 1, 0);
    grid->addWidget(rate, 1, 1);
    grid->addWidget(label("Device id:", deviceId), 1, 2);
    grid->addWidget(deviceId, 1, 3);
    grid->addWidget(label("Counter's zero at:", offset), 2, 0);
    grid->addWidget(offset, 2, 1, 1, 3);
    grid->addWidget(label("MTC to:", outPort), 3, 0);  // the time code
    grid->addWidget(outPort, 3, 1);
    grid->addWidget(label("MMC from:", inPort), 3, 2);  // the machine control
    grid->addWidget(inPort, 3, 3);
    grid->addWidget(state, 4, 0, 1, 4);
    grid->addWidget(command, 5, 0, 1, 4);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The port lists show whole names, wider than their narrow fields.
    for (QComboBox* port : {outPort, inPort}) {
        port->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        port->setMinimumContentsLength(1);
        port->view()->setMinimumWidth(PortListWidth);
    }
    rate->setAccessibleName(QStringLiteral("Frames a second"));
    offset->setAccessibleName(QStringLiteral("Counter's zero at"));
    offset->setToolTip(QStringLiteral("The time code the counter's zero sends, in seconds: 3600 is 01:00:00:00"));
    deviceId->setAccessibleName(QStringLiteral("Device id"));
    deviceId->setToolTip(QStringLiteral("The id machine control answers to, 0 to 127, besides 127, every "
                                        "device's; 127 answers to every device's alone"));
    outPort->setAccessibleName(QStringLiteral("Time code to"));
    inPort->setAccessibleName(QStringLiteral("Machine control from"));

    OfferOwnPorts(true);

    connect(enabled, &QCheckBox::toggled, this, &MidiPanel::Apply);
    connect(rate, &QComboBox::activated, this, &MidiPanel::Apply);
    connect(offset, &QDoubleSpinBox::editingFinished, this, &MidiPanel::Apply);
    connect(deviceId, &QSpinBox::editingFinished, this, &MidiPanel::Apply);
    // A port picked from the list, or a name typed and left.
    for (QComboBox* port : {outPort, inPort}) {
        connect(port, &QComboBox::activated, this, &MidiPanel::Apply);
        connect(port->lineEdit(), &QLineEdit::editingFinished, this, &MidiPanel::Apply);
    }
}

void MidiPanel::ShowCommand(const QString& line)
{
    command->setText(line);
    command->setVisible(!line.isEmpty());
}

void MidiPanel::OfferOwnPorts(bool offered)
{
    const QString hint = offered ? OwnPort : QStringLiteral("a port's name (a loopback driver's)");
    const QString empty = offered ? QStringLiteral("empty: Reelwise's own port, which the DAW connects to")
                                  : QStringLiteral("the system offers no port of Reelwise's own: name one");
    const QString named = QStringLiteral(". A name picks the first port whose name holds it.");
    for (QComboBox* port : {outPort, inPort})
        port->lineEdit()->setPlaceholderText(hint);
    outPort->setToolTip(QStringLiteral("The port the time code goes to; ") + empty + named);
    inPort->setToolTip(QStringLiteral("The port machine control comes from; ") + empty + named);
}

void MidiPanel::Apply()
{
    MidiChoice choice = choice_;
    choice.enabled = enabled->isChecked();
    choice.rate = static_cast<midi::FrameRate>(rate->currentData().toInt() & 0x3);
    choice.offsetSeconds = offset->value();
    choice.deviceId = deviceId->value();
    // Spaces around a name pasted are no part of it.
    choice.outPort = outPort->currentText().trimmed().toStdString();
    choice.inPort = inPort->currentText().trimmed().toStdString();
    // A field left as it was, a rate chosen again: nothing to do.
    if (choice == choice_)
        return;
    choice_ = choice;
    state->setText(QString::fromStdString(use_(choice)));
}

}  // namespace reelwise
