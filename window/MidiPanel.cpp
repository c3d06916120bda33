// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/MidiPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QLabel>

#include <utility>

namespace reelwise {
namespace {

constexpr int OffsetDecimals = 3;  // ms, as the settings file keeps it

}  // namespace

MidiPanel::MidiPanel(const MidiChoice& choice, const std::string& stateLine, Use use, QWidget* parent)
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
    state = new QLabel(QString::fromStdString(stateLine), this);
    state->setWordWrap(true);
    auto* form = new QFormLayout(this);
    form->addRow(enabled);
    form->addRow(QStringLiteral("Frames a second:"), rate);
    form->addRow(QStringLiteral("Counter's zero at:"), offset);
    form->addRow(state);
    rate->setAccessibleName(QStringLiteral("Frames a second"));
    offset->setAccessibleName(QStringLiteral("Counter's zero at"));
    offset->setToolTip(QStringLiteral("The time code the counter's zero sends, in seconds: 3600 is 01:00:00:00"));

    connect(enabled, &QCheckBox::toggled, this, &MidiPanel::Apply);
    connect(rate, &QComboBox::activated, this, &MidiPanel::Apply);
    connect(offset, &QDoubleSpinBox::editingFinished, this, &MidiPanel::Apply);
}

void MidiPanel::Apply()
{
    MidiChoice choice = choice_;
    choice.enabled = enabled->isChecked();
    choice.rate = static_cast<midi::FrameRate>(rate->currentData().toInt() & 0x3);
    choice.offsetSeconds = offset->value();
    // An offset left as it was, a rate chosen again: nothing to do.
    if (choice == choice_)
        return;
    choice_ = choice;
    state->setText(QString::fromStdString(use_(choice)));
}

}  // namespace reelwise
