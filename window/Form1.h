// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "counter/Counter.h"
#include "deck/TapeDeck.h"
#include "settings/Settings.h"
#include "window/SensorLink.h"

class QCloseEvent;
class QContextMenuEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace reelwise {

class DeckDriving;
class MidiLink;
class MidiPanel;
class PageWindow;
class PhonePage;
class TFloatEdit;
class TRadioGroup;
class TapeWindow;

// What happens to a window once its close handler has run: caNone keeps it
// open, caHide closes it (the main window's close ends the application).
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// The main window: the counter's figures, its buttons and its parameters.
//
// Every control event runs one handler, which asks the deck for one counter
// operation (the deck tells the Tape window) and then runs ShowCounter (the
// step field's handler alone refreshes nothing). The
// window's own writes into its controls raise the same events as the user's
// input, so FBusy is set while it writes them, and the two handlers that
// would feed such a write back into the counter (feEventsChanged,
// rgModeClick) do nothing while it is set.
//
// The counter mode is the selected item of rgMode (-1 when none). The
// settings file is read once, as the window is built, and written once, when
// it closes. Errors end the handler where they arise; the state stays as the
// handler left it. Where Qt called the handler they reach the application's
// error display; where code did, they pass to that code.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // Builds the window as designed and runs FormCreate, which loads the
    // settings from their place. An error in FormCreate is shown and the
    // window is built anyway, with what FormCreate had done.
    explicit TForm1(SettingsPlace settings, QWidget* parent = nullptr);
    // The settings file at a path, beside the program.
    explicit TForm1(std::string settingsPath, QWidget* parent = nullptr);
    ~TForm1() override;
    Q_DISABLE_COPY_MOVE(TForm1)

    // The controls, owned by the window, in the order of its design.
    QLineEdit* EdTime;
    QPushButton* BtReset;
    QPushButton* BtMinus;
    QPushButton* BtPlus;
    TRadioGroup* rgSpeed;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label3;
    TFloatEdit* feEvents;
    TFloatEdit* feMetrage;
    QPushButton* btOvf;
    TFloatEdit* feRawTime;
    QLabel* Label4;
    TRadioGroup* rgMode;
    QPushButton* btStepP;
    QPushButton* btStepM;
    QGroupBox* GroupBox1;
    TFloatEdit* feStep;
    TFloatEdit* feDia;
    QLabel* Label2;
    QLabel* Label1;
    QLabel* Label7;
    QLabel* Label8;

    // The handlers, each with the control that raised the event.
    void BtResetClick(QObject* Sender);
    void FormCreate(QObject* Sender);
    // Writes the settings file; a failed write is shown in an "Error" box and
    // the window closes anyway. A file that can no longer be read throws, and
    // the window stays open.
    void FormClose(QObject* Sender, TCloseAction& Action);
    void feDiaChanged(QObject* Sender);
    void rgSpeedClick(QObject* Sender);
    void BtMinusClick(QObject* Sender);
    void BtPlusClick(QObject* Sender);
    void btOvfClick(QObject* Sender);
    void feStepChanged(QObject* Sender);
    void btStepPClick(QObject* Sender);
    void btStepMClick(QObject* Sender);
    void feEventsChanged(QObject* Sender);
    void rgModeClick(QObject* Sender);

    // The end of the desktop session: saves the settings as a close does,
    // without a dialog, since none can be answered during a logout; a
    // failure goes to standard error. The window stays as it is.
    void SaveForSessionEnd();

    // Whether the close handler runs right now (its "Error" box may wait).
    bool Closing() const { return FClosing; }

    // Counts along with a roller sensor on a port ("/dev/ttyACM0", "COM3"),
    // or with none (an empty port): the window's own controls keep working
    // beside it, and the caption says the sensor's state. The choice is
    // kept in the settings file at close.
    void UseSensor(const std::string& port, int baud = DefaultSensorBaud);
    const SensorChoice& Sensor() const { return FSensorChoice; }

    // The deck driven through the sensor's board, as the Tape window
    // orders it; its settings from the file's [Deck] section, its braking
    // as learned written back at close. The caption ends in " - driving the
    // deck" while it drives.
    DeckDriving& Driving() const { return *FDriving; }

    // MIDI for a DAW that follows the tape (window/MidiLink): the time code
    // out, machine control in, as the file's [Midi] section sets them up.
    // A choice is kept in the file at once; one that is enabled opens the
    // ports (where the build has them), one that is not closes them.
    // MidiState says how it went: "Time code out and machine control in
    // on JACK.", why the ports did not open, or that the build has none.
    void UseMidi(const MidiChoice& choice);
    const MidiChoice& Midi() const { return FMidiChoice; }
    std::string MidiState() const { return FMidiState; }
    // The open ports, none while closed or where the build has none.
    MidiLink* MidiPorts() const { return FMidi; }
    // The last machine control command a DAW sent, as the Tape window's
    // MIDI section shows it: "MMC: locate 01:00:05:12", or one refused
    // with why ("MMC: play refused. No board to drive the deck: ...");
    // empty before the first.
    std::string MidiCommand() const { return FMidiCommand; }

    // The Tape window beside this one (Ctrl+T, or the context menu): the
    // tape's speed, its marks, what remains of it, a roller calibrated
    // from a run. Made when first asked for.
    void ShowTapeWindow();
    TapeWindow* Tape() const { return FTapeWindow; }
    // The Phone page window (the context menu): the counter served as a
    // live web page for a phone or a second screen. Made when first asked
    // for; absent, and never made, in a build without the page's server.
    void ShowPageWindow();
    // The page's server and window made, hidden, with the file's choices.
    void MakePage();
    PageWindow* PagePanel() const { return FPageWindow; }
    PhonePage* Phone() const { return FPhonePage; }
    // A diameter found by a calibration, taken as if typed into the
    // diameter field: the field's range and rounding hold.
    void TypeDiameter(double millimetres);
    // The deck's values as the Tape window's dialog took them: the drives
    // use them from now on (a drive that runs let go first) and the file's
    // [Deck] section gets them at once, a failed write reported as the
    // tape's is; they are written again at close.
    void SaveDeck(const DeckSettings& deck);

    // For tests: the counter's state, the tape beside it and the busy flag.
    const Counter& CounterState() const { return FCounter; }
    const TapeDeck& Deck() const { return FDeck; }
    bool Busy() const { return FBusy; }

protected:
    void closeEvent(QCloseEvent* event) override;
    // The sensor's menu: the ports the system reports, and "None".
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The ports opened or closed for a choice, the file left as it is.
    void OpenMidi(const MidiChoice& choice);
    void ShowMidiCommand(const QString& what, bool taken, const QString& why);
    void CreateControls();
    void DesignFields();
    void DesignFonts();
    void ArrangeControls();
    void SetTabOrder();
    void NameForScreenReaders();
    void BindHandlers();
    void UnbindHandlers();

    // The caption: the program, the sensor's port and state (`sensor`,
    // kept for the next call; empty for none), and whether the deck is
    // being driven.
    void ShowCaption(const std::string& sensor);
    void ShowCaption() { ShowCaption(FCaptionSensor); }
    // Writes the settings file, the sensor's section too once one was chosen.
    void Save(const WriteFailureReport& reportWriteFailure);
    // The tape's section as the file keeps it, once the Tape window was
    // used, now or before; none for a user who never opened it.
    std::optional<StoredTape> TapeToStore() const;
    // Writes the tape's section alone: a mark or the plan changed, and a
    // crash later loses none of it.
    void SaveTape();
    // Writes the counter's figures into the fields and the time text. The
    // sensor's refresh keeps a count the user is typing into Events
    // (KeepTypedEvents): it is taken on Enter or when the field is left.
    enum RefreshKind { WriteAll, KeepTypedEvents };
    void ShowCounter(RefreshKind kind = WriteAll);
    int Mode() const;
    // What the sensor's thread read: the counter moved by each count.
    void SensorBatch(SensorLink::Batch& batch);
    void ShowSensorState(const SensorLink::Batch& batch);
    void ShowSensorFailure(const std::string& failure);
    // Says once what the settings file held and the read did not take, on
    // standard error, and keeps it for the Tape window, which shows it.
    void ReportRefused(const std::vector<std::string>& refused);
    // Escape in Events while the sensor counts: the live count again.
    void EventsKeyDown(uint16_t& Key);

    // The deck owns the counter; the window's handlers ask it to act, and
    // read the counter through FCounter.
    TapeDeck FDeck;
    const Counter& FCounter = FDeck.CounterState();
    TapeWindow* FTapeWindow = nullptr;
    PhonePage* FPhonePage = nullptr;    // the page's server, made with its window
    PageWindow* FPageWindow = nullptr;
    std::optional<PageChoice> FPageChoice;  // the file's [Page], written back as read until the window is made
    bool FTapeStored = false;  // the file has the tape's section: it is written back, as it is once the Tape window opened
    bool FBusy = false;
    bool FClosing = false;
    SensorChoice FSensorChoice;
    bool FSensorChosen = false;  // a sensor was chosen, now or in the file: its section is written
    // The sensor's error box: open now, and the message it last showed,
    // which counts that fail alike do not show again until counts work.
    bool FSensorBoxOpen = false;
    std::string FSensorFailure;
    std::unique_ptr<SensorLink> FSensor;
    DeckDriving* FDriving = nullptr;  // a child; made before the settings are read, let go before FSensor closes
    bool FDeckStored = false;         // the file has the deck's section: it is written back
    MidiLink* FMidi = nullptr;        // a child, open while MIDI is enabled; closed before FDriving goes
    MidiChoice FMidiChoice;
    bool FMidiStored = false;         // the file has the MIDI section: it is written back
    std::string FMidiState;
    std::string FMidiCommand;
    QPointer<MidiPanel> FMidiPanel;   // in the Tape window, once it was made
    std::string FCaptionSensor;       // the caption's sensor part, without the drive
    std::vector<std::string> FSettingsRefused;  // ProgramSettings::refused, as read at start
    const SettingsPlace FSettings;
};

}  // namespace reelwise
