// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QDialog>

#include <string_view>
#include <vector>

#include "deck/DeckProfiles.h"

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;

namespace reelwise {

// The deck's values as a user types them, a row per value of DeckFields()
// (its words, range and unit are the table's): a number in a spin box, a
// choice of words in a list, a 0 or 1 with no unit in a check box; the
// braking the locator learns is shown, not typed, and may be forgotten.
// A preset's list above fills the deck's profile, and names the preset the
// values are ("Custom" for none). The dialog only shows and checks:
// whoever opened it takes Typed() once it is accepted.
//
// Keys: Enter in a field takes the values (OK), Esc leaves them (Cancel);
// Tab visits the presets, the values in the table's order, Forget, OK and Cancel.
class DeckDialog : public QDialog {
    Q_OBJECT

public:
    explicit DeckDialog(const DeckSettings& current, QWidget* parent = nullptr);
    ~DeckDialog() override;
    Q_DISABLE_COPY_MOVE(DeckDialog)

    // The controls, for tests and screen readers alike.
    QComboBox* preset;
    QLabel* presetNote;  // the preset's description, or why "Custom"
    QPushButton* forget;
    QLabel* problem;     // a value not taken, and why; hidden when none
    QDialogButtonBox* buttons;

    // The control of a value by its key in the [Deck] section ("PulseMs"):
    // a QSpinBox, QComboBox or QCheckBox, or the QLabel of a learned one;
    // none for a key that names no value.
    QWidget* Field(std::string_view key) const;

    // The values shown, checked as typed ones are: the settings opened with,
    // the typed values put in and the learned ones as shown.
    DeckTyping Typed() const;

    // OK: taken only when every value is.
    void accept() override;

private:
    struct Row {
        const DeckField* field;
        QWidget* control;
    };

    void Build(const DeckSettings& current);
    void Bind();
    void Show(const Row& row, int64_t value);
    void ChoosePreset(int item);
    void ShowPreset();
    void Forget();

    std::vector<Row> rows_;
    DeckSettings learned_;  // the settings opened with, the braking as shown
    bool filling_ = false;  // the dialog writes its own controls
};

}  // namespace reelwise
