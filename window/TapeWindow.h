// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QWidget>

#include <functional>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;
class QSpinBox;
class QTableWidget;
class QTableWidgetItem;
class QTimer;

namespace reelwise {

class DeckDriving;
struct DeckSettings;
class SpeedGraph;
class TapeDeck;
struct RunCalibration;

// The Tape window, a tool window beside the main one: the tape's speed and
// drift, the marks on it with their distances from here, the tape that
// remains, and a roller calibrated from a run. It watches the deck and
// refreshes at most once a frame, and twice a second while the tape may
// stand (the meter's "standing" comes with time, not with a count).
//
// It drives the deck too, through the main window's board: to the chosen
// mark (its button, or a double-click on its counter, distance or time: a
// double-click on its name renames it), back to zero, playing to a mark,
// and looping from a mark to the next; a line says what the drive does or
// how it ended. "Deck..." types the deck's values in a dialog, while the
// deck stands: the main window keeps them in the settings file and the
// drives use them from then on.
//
// Its marks go to a file for an audio editor (Export marks...): an
// Audacity label track or a CUE sheet, timed from the tape's start at the
// speed the tape last played at (MarksExport).
//
// Keys: Ctrl+M adds a mark here, F2 renames the chosen one, Delete removes
// it; while the deck is driven, Esc stops it wherever the focus is in this
// window, and so does Space, except in a text field (a name being edited
// takes its blank); Tab visits speed window, marks, their buttons, the
// drive's buttons, Deck..., the tape's length, start and recording, then the
// calibration.
class TapeWindow : public QWidget {
    Q_OBJECT

public:
    using ModeSource = std::function<int()>;              // the main window's mode
    using DiameterSink = std::function<void(double mm)>;  // a diameter to type in
    using DeckSink = std::function<void(const DeckSettings&)>;  // the deck's values to keep and use

    TapeWindow(TapeDeck& deck, DeckDriving& driving, ModeSource mode, DiameterSink applyDiameter, DeckSink saveDeck,
               QWidget* parent = nullptr);
    ~TapeWindow() override;
    Q_DISABLE_COPY_MOVE(TapeWindow)

    // A section of the main window's (its MIDI), at the foot of the right
    // column; the window owns it from then on.
    void AddSection(QWidget* section);

    // The controls, for tests and screen readers alike.
    QComboBox* window;
    QLabel* speed;
    SpeedGraph* graph;  // the speed over the window
    QTableWidget* marks;
    QPushButton* addMark;
    QPushButton* renameMark;
    QPushButton* deleteMark;
    QPushButton* newTape;
    QPushButton* exportMarks;   // the marks to a file for an audio editor
    QLabel* exportNote;         // where they went; hidden until then
    QPushButton* goTo;          // the chosen mark
    QPushButton* returnToZero;
    QPushButton* toEnd;         // the tape's end less the deck's margin
    QPushButton* playTo;        // the chosen mark, playing from here
    QPushButton* loop;          // from the chosen mark to the next, loopTimes passes
    QSpinBox* loopTimes;
    QPushButton* stop;
    QLabel* drive;              // what the drive does, or how it ended
    QPushButton* deckValues;    // "Deck...": the deck's values typed, while it stands
    QComboBox* length;
    QLineEdit* typedLength;
    QComboBox* start;
    QLineEdit* recording;
    QLabel* remaining;
    QComboBox* hub;
    QLineEdit* typedHub;
    QLabel* slips;
    QPushButton* resetSlips;  // the slips counted so far forgotten
    QLabel* planNote;  // what was typed and not taken, and why
    QLabel* fileNote;  // what the settings file held and the program did not take
    QPushButton* startRun;
    QLabel* run;
    QComboBox* known;
    QLineEdit* knownValue;
    QPushButton* calibrate;
    QLabel* calibration;
    QPushButton* apply;

    // Everything shown again now.
    void Refresh();
    // The values of the settings file that were not taken as written, a
    // line each (ProgramSettings::refused), above everything else; none
    // hides the note.
    void ShowSettingsRefused(const std::vector<std::string>& refused);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVBoxLayout* rightColumn_ = nullptr;
    void Build();
    void Arrange();
    void DefaultSize();
    void FitTexts();
    void KeepOnScreen();
    void Bind();
    void Schedule();
    void ShowPlan();
    void RefreshSpeed();
    void RefreshMarks();
    void RefreshRemaining();
    void RefreshDrive();
    void GoToRow(int row, int column);
    void TakePlan();
    void AddMark();
    void DeleteMark();
    void NewTape();
    void ExportMarks();
    void NameEdited(QTableWidgetItem* item);
    void Calibrate();
    void EditDeck();
    int SelectedMark() const;  // its row, -1 for none
    std::optional<int32_t> SelectedMarkId() const;
    void SelectMark(int32_t id);

    TapeDeck& deck_;
    DeckDriving& driving_;
    QShortcut* stopKey_;    // Esc, while the deck is driven
    QShortcut* spaceKey_;   // Space, likewise
    ModeSource mode_;
    DiameterSink applyDiameter_;
    DeckSink saveDeck_;
    int watcher_;
    QTimer* frame_;   // one refresh a frame, whatever the notices
    QTimer* ticker_;  // the meter's standing comes with time
    bool filling_ = false;  // the window writes its own controls
    bool fitted_ = false;   // its figures' lines measured, at its first showing
    std::optional<double> found_;  // the last calibration's diameter, mm
    QString exportPath_;  // the file last written, proposed again
};

}  // namespace reelwise
