// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QDialog>

#include "tape/MarksExport.h"

class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace reelwise {

// Where the Tape window's marks are written, and as what: a path typed in
// a line (no file dialog: the Windows build of Qt has none, and a line
// works alike everywhere) and the format as two choices. Choosing the other
// format changes the path's ending where it is the first format's
// (".txt" <-> ".cue"), so that a name typed stays. The note says what
// the times go by (the speed, the start) before anything is written, and
// a second note what a CUE sheet would change, while it is chosen.
class MarksExportDialog : public QDialog {
    Q_OBJECT

public:
    // `path`: the file proposed, `note`: what the times go by.
    MarksExportDialog(const QString& path, const QString& note, QWidget* parent = nullptr);
    Q_DISABLE_COPY_MOVE(MarksExportDialog)

    QLineEdit* path;
    QRadioButton* labels;  // Audacity's label track
    QRadioButton* cue;     // a CUE sheet
    QLabel* note;
    QLabel* cueNote;  // what a CUE sheet cannot hold, shown while it is chosen
    QDialogButtonBox* buttons;

    // What only a CUE sheet changes (names cut to its titles' length); none:
    // empty.
    void SetCueNote(const QString& text);

    MarksFormat Format() const;
    // The file named, its ending as typed.
    QString Path() const;

    // The ending a format's file takes: ".txt" (Audacity's label files),
    // ".cue".
    static QString Ending(MarksFormat format);

private:
    void FormatChosen();
};

}  // namespace reelwise
