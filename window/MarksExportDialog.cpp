// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/MarksExportDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace reelwise {
namespace {

// Wide enough for a path in the user's Documents folder.
constexpr int PathCharacters = 60;

}  // namespace

// The buttons get their first state before any signal is connected, so setting it cannot run
// FormatChosen, which would use cueNote before it exists and could rewrite the proposed path.
MarksExportDialog::MarksExportDialog(const QString& proposed, const QString& noteText, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Export marks"));
    path = new QLineEdit(proposed, this);
    path->setMinimumWidth(path->fontMetrics().averageCharWidth() * PathCharacters);
    path->setAccessibleName(QStringLiteral("File"));
    labels = new QRadioButton(QStringLiteral("Audacity labels (File > Import > Labels)"), this);
    cue = new QRadioButton(QStringLiteral("CUE sheet (tracks of an audio editor or player)"), this);
    // The proposed path picks the format, by an exact match of case: "reel.cue" starts as a CUE
    // sheet, while "reel.CUE" or a path with no ending starts as labels.
    labels->setChecked(!proposed.endsWith(Ending(MarksFormat::Cue)));
    cue->setChecked(!labels->isChecked());
    note = new QLabel(noteText, this);
    note->setWordWrap(true);
    note->setTextFormat(Qt::PlainText);  // a mark's name as written
    cueNote = new QLabel(this);
    cueNote->setWordWrap(true);
    cueNote->setTextFormat(Qt::PlainText);
    cueNote->setVisible(false);
    buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("File:"), path);
    form->addRow(QStringLiteral("Format:"), labels);
    form->addRow(QString(), cue);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(note);
    layout->addWidget(cueNote);
    layout->addWidget(buttons);

    // The two radio buttons share a parent and so exclude each other: labels toggles on a change
    // in either direction, and one connection runs FormatChosen once per change.
    connect(labels, &QRadioButton::toggled, this, &MarksExportDialog::FormatChosen);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // No file, nothing to save.
    connect(path, &QLineEdit::textChanged, this, [this] {
        buttons->button(QDialogButtonBox::Save)->setEnabled(!Path().isEmpty());
    });
    // The proposed text was set before the connection above, so Save's first state is worked out
    // here; a path of spaces alone counts as empty, since Path trims.
    buttons->button(QDialogButtonBox::Save)->setEnabled(!Path().isEmpty());
}

MarksFormat MarksExportDialog::Format() const
{
    return cue->isChecked() ? MarksFormat::Cue : MarksFormat::Labels;
}

QString MarksExportDialog::Path() const
{
    return path->text().trimmed();
}

QString MarksExportDialog::Ending(MarksFormat format)
{
    return format == MarksFormat::Cue ? QStringLiteral(".cue") : QStringLiteral(".txt");
}

void MarksExportDialog::SetCueNote(const QString& text)
{
    cueNote->setText(text);
    // An empty text hides the note even while CUE is chosen, so it takes no room in the layout.
    cueNote->setVisible(cue->isChecked() && !text.isEmpty());
}

void MarksExportDialog::FormatChosen()
{
    cueNote->setVisible(cue->isChecked() && !cueNote->text().isEmpty());
    // Format already gives the new choice here, so the other format's ending is the one to
    // replace.
    const QString from = Ending(Format() == MarksFormat::Cue ? MarksFormat::Labels : MarksFormat::Cue);
    QString text = Path();
    // Switching to CUE turns "reel.TXT" into "reel.cue"; "reel.wav" stays as typed.
    if (text.endsWith(from, Qt::CaseInsensitive)) {
        text.chop(from.size());
        path->setText(text + Ending(Format()));
    }
}

}  // namespace reelwise
