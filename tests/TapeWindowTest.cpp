// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The Tape window beside the main one, driven by keys and clicks as a user
// drives them: marks that stay where the tape was however the display
// moves, the tape that remains, and a roller calibrated from a run and
// typed into the diameter field.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QMessageBox>
#include <QRadioButton>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QAccessible>
#include <QHeaderView>
#include <QLayout>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>

#include <charconv>
#include <chrono>
#include <functional>
#include <string>
#include <utility>

#include "files/WholeFile.h"
#include "tape/TapeTexts.h"
#include "testsupport/Form1Fixture.h"
#include "testsupport/StderrCapture.h"
#include "testsupport/TempFolder.h"
#include "deck/TapeDeck.h"
#include "window/DeckDriving.h"
#include "window/MarksExportDialog.h"
#include "window/MidiPanel.h"
#include "window/SpeedGraph.h"
#include "window/TapeWindow.h"
#include "window/WindowPlacement.h"

namespace reelwise {
namespace {

class TapeWindowTest : public Form1Fixture {
protected:
    void OpenTape(const std::string& settings = {})
    {
        Open(settings);
        QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier);
        tape = form->Tape();
        ASSERT_NE(tape, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(tape));
        EXPECT_EQ(tape->windowTitle(), QStringLiteral("Tape"));
        EXPECT_TRUE(tape->windowFlags().testFlag(Qt::Tool));
    }

    // Waits for the window's next refresh to show `text` in a cell.
    bool CellShows(int row, int column, const QString& text) const
    {
        return QTest::qWaitFor([&] {
            const QTableWidgetItem* item = tape->marks->item(row, column);
            return item != nullptr && item->text() == text;
        });
    }

    bool Shows(const QLabel* label, const QString& start) const
    {
        return QTest::qWaitFor([&] { return label->text().startsWith(start); });
    }

    TapeWindow* tape = nullptr;
};

// The main window's context menu opens it too.
TEST_F(TapeWindowTest, TheContextMenuOpensIt)
{
    Open();
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr)
            return;
        for (QAction* action : menu->actions()) {
            if (action->text() == QStringLiteral("Tape window"))
                action->trigger();
        }
        menu->close();
    });
    QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, QPoint(2, 2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->Tape() != nullptr && form->Tape()->isVisible(); }));
}

TEST_F(TapeWindowTest, AMarkStaysWhereTheTapeWasWhateverTheDisplayDoes)
{
    OpenTape();
    for (int i = 0; i < 3; ++i)
        Click(form->BtPlus);
    const QString shownThere = form->EdTime->text();
    tape->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tape));
    QTest::keyClick(tape, Qt::Key_M, Qt::ControlModifier);  // a mark here, with one key
    ASSERT_TRUE(CellShows(1, 0, QStringLiteral("Mark 1")));
    EXPECT_EQ(tape->marks->item(1, 1)->text(), shownThere);  // the counter's display at the mark
    for (int i = 0; i < 5; ++i)
        Click(form->BtMinus);
    // 5 events of 37.9 mm ahead: 29766 um, a tenth at 19.05 cm/s.
    ASSERT_TRUE(CellShows(1, 2, QStringLiteral("+0.029 m")));
    EXPECT_EQ(tape->marks->item(1, 3)->text(), QStringLiteral("+0:00:00.1"));
    // A typed count moves the display, not the tape: the distance stays.
    TypeAndEnter(form->feEvents, QStringLiteral("1000"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->feEvents->text() == QStringLiteral("1000"); }));
    EXPECT_TRUE(CellShows(1, 2, QStringLiteral("+0.029 m")));
    // Reset sets the zero mark where the tape is.
    Click(form->BtReset);
    EXPECT_TRUE(CellShows(0, 2, QStringLiteral("+0.000 m")));
    EXPECT_TRUE(CellShows(1, 2, QStringLiteral("+0.029 m")));
    EXPECT_EQ(form->Deck().Marks().Marks()[0].events, -2);
}

// With no sensor chosen there is no board to drive: every order is
// refused with what to do, the caption stays, and the deck is not driven.
TEST_F(TapeWindowTest, AnOrderWithNoSensorIsRefusedWithWhatToDo)
{
    OpenTape();
    tape->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tape));
    QTest::keyClick(tape, Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(CellShows(1, 0, QStringLiteral("Mark 1")));
    const QString refusal = QStringLiteral("No board to drive the deck: choose the board's port in the main "
                                           "window's Roller sensor menu (right-click it) first.");
    for (QPushButton* order : {tape->goTo, tape->returnToZero, tape->toEnd, tape->playTo, tape->loop}) {
        SCOPED_TRACE(order->text().toStdString());
        tape->drive->clear();
        tape->marks->selectRow(1);
        Click(order);
        EXPECT_EQ(tape->drive->text(), refusal);
        EXPECT_FALSE(form->Driving().Driving());
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Reelwise"));
    }
    EXPECT_TRUE(errors.boxes.empty());
}

TEST_F(TapeWindowTest, MarksAreRenamedAndDeletedByKeysTheZeroMarkStays)
{
    OpenTape();
    tape->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tape));
    QTest::keyClick(tape, Qt::Key_M, Qt::ControlModifier);
    ASSERT_TRUE(CellShows(1, 0, QStringLiteral("Mark 1")));
    // F2 edits the chosen mark's name; Enter takes it.
    tape->marks->setFocus();
    tape->marks->setCurrentCell(1, 0);
    QTest::keyClick(tape->marks, Qt::Key_F2);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("Chorus"));
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(CellShows(1, 0, QStringLiteral("Chorus")));
    EXPECT_EQ(form->Deck().Marks().Marks()[1].name, "Chorus");
    // The zero mark is neither renamed nor deleted.
    EXPECT_FALSE(tape->marks->item(0, 0)->flags().testFlag(Qt::ItemIsEditable));
    tape->marks->selectRow(0);
    QTest::keyClick(tape->marks, Qt::Key_Delete);
    tape->marks->selectRow(1);
    QTest::keyClick(tape->marks, Qt::Key_Delete);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tape->marks->rowCount() == 1; }));
    EXPECT_EQ(tape->marks->item(0, 0)->text(), QStringLiteral("Zero"));
}

TEST_F(TapeWindowTest, TheTapeThatRemainsAndARecordingThatDoesNotFit)
{
    OpenTape();
    // 7" long play: 1800 ft, 548.64 m, 48 minutes at 19.05 cm/s.
    const int sevenLongPlay = tape->length->findText(QStringLiteral("7\" long play"), Qt::MatchStartsWith);
    ASSERT_GT(sevenLongPlay, 0);
    tape->length->setCurrentIndex(sevenLongPlay);
    EXPECT_TRUE(Shows(tape->remaining, QStringLiteral("+548.640 m, +0:48:00.0")));
    for (int i = 0; i < 20; ++i)
        Click(form->BtPlus);  // a turn of the roller: 119065 um
    EXPECT_TRUE(Shows(tape->remaining, QStringLiteral("+548.520 m, +0:47:59.3")));
    tape->recording->setText(QStringLiteral("48"));
    EXPECT_TRUE(Shows(tape->remaining, QStringLiteral("+548.520 m, +0:47:59.3 at the selected speed; the recording "
                                                      "does not fit")));
    tape->recording->setText(QStringLiteral("47.5"));
    EXPECT_TRUE(Shows(tape->remaining, QStringLiteral("+548.520 m, +0:47:59.3 at the selected speed")));
    EXPECT_FALSE(tape->remaining->text().contains(QStringLiteral("fit")));
    // A typed length.
    tape->length->setCurrentIndex(tape->length->count() - 1);
    tape->typedLength->setText(QStringLiteral("100"));
    EXPECT_TRUE(Shows(tape->remaining, QStringLiteral("+99.880 m")));
}

// Marks belong to the tape: kept in the settings file at close and found
// at the next start, with the tape's length; a user who never opened the
// Tape window gets no tape section, however the tape moved.
TEST_F(TapeWindowTest, MarksAndTheTapesLengthAreKeptInTheSettingsFile)
{
    Open();
    Click(form->BtPlus);
    Click(form->BtMinus);
    form->close();
    EXPECT_EQ(ReadWholeFile(folder.Path("reelwise.ini")).value_or("").find("[Tape]"), std::string::npos);
    OpenTape();
    for (int i = 0; i < 4; ++i)
        Click(form->BtPlus);
    Click(tape->addMark);
    tape->length->setCurrentIndex(tape->length->count() - 1);
    tape->typedLength->setText(QStringLiteral("12.5"));
    tape->recording->setText(QStringLiteral("1.5"));
    EXPECT_FALSE(tape->typedHub->isEnabled());
    tape->hub->setCurrentIndex(tape->hub->count() - 1);
    tape->typedHub->setText(QStringLiteral("58.5"));
    Click(form->BtPlus);
    form->close();
    form.reset();
    OpenTape();
    EXPECT_EQ(form->Deck().Marks().Here(), 5);
    ASSERT_TRUE(CellShows(1, 0, QStringLiteral("Mark 1")));
    EXPECT_EQ(form->Deck().Marks().Marks()[1].events, 4);
    EXPECT_EQ(tape->typedLength->text(), QStringLiteral("12.5"));
    EXPECT_EQ(tape->recording->text(), QStringLiteral("1.5"));
    EXPECT_TRUE(Shows(tape->remaining, QStringLiteral("+12.470 m")));
    EXPECT_EQ(tape->hub->currentIndex(), tape->hub->count() - 1);
    EXPECT_EQ(tape->typedHub->text(), QStringLiteral("58.5"));
    EXPECT_EQ(form->Deck().TapePlan().hubDiameter, 58500u);
}

// The MIDI section: a rate chosen and an offset typed go to the settings
// file's [Midi] section at once; ticked on, MIDI opens its ports or says
// why it could not (a machine with no MIDI at all), ticked off it says it
// is off; the next start shows the section as the file keeps it.
TEST_F(TapeWindowTest, TheMidiSectionKeepsItsChoiceInTheSettingsFile)
{
    OpenTape();
    auto* midi = tape->findChild<MidiPanel*>();
    ASSERT_NE(midi, nullptr);
    EXPECT_FALSE(midi->enabled->isChecked());
    EXPECT_EQ(midi->rate->currentText(), QStringLiteral("25"));
    const auto file = [&] { return ReadWholeFile(folder.Path("reelwise.ini")).value_or(""); };
    EXPECT_EQ(file().find("[Midi]"), std::string::npos);

    midi->rate->setFocus();
    QTest::keyClick(midi->rate, Qt::Key_Down);
    QTest::keyClick(midi->rate, Qt::Key_Down);
    EXPECT_EQ(midi->rate->currentText(), QStringLiteral("30"));
    EXPECT_NE(file().find("[Midi]\r\nEnabled=0\r\nRate=30\r\nOffsetSeconds=0\r\n"), std::string::npos) << file();
    midi->offset->setFocus();
    QTest::keyClick(midi->offset, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(midi->offset, QStringLiteral("3600.5"));
    QTest::keyClick(midi->offset, Qt::Key_Return);
    EXPECT_NE(file().find("Rate=30\r\nOffsetSeconds=3600.5\r\n"), std::string::npos) << file();

    Click(midi->enabled);
    EXPECT_NE(file().find("Enabled=1\r\n"), std::string::npos) << file();
    EXPECT_FALSE(midi->state->text().isEmpty());
    EXPECT_NE(midi->state->text(), QStringLiteral("MIDI is off."));
    EXPECT_EQ(midi->state->text().toStdString(), form->MidiState());
    Click(midi->enabled);
    EXPECT_EQ(midi->state->text(), QStringLiteral("MIDI is off."));
    EXPECT_EQ(form->MidiPorts(), nullptr);
    EXPECT_NE(file().find("Enabled=0\r\n"), std::string::npos) << file();
    EXPECT_TRUE(errors.boxes.empty());

    form->close();
    form.reset();
    OpenTape();
    midi = tape->findChild<MidiPanel*>();
    ASSERT_NE(midi, nullptr);
    EXPECT_FALSE(midi->enabled->isChecked());
    EXPECT_EQ(midi->rate->currentText(), QStringLiteral("30"));
    EXPECT_EQ(midi->offset->value(), 3600.5);
    EXPECT_NE(file().find("[Midi]\r\nEnabled=0\r\nRate=30\r\nOffsetSeconds=3600.5\r\n"), std::string::npos)
        << file();
}

// The device id and the ports: the fields show the file's values, and a
// number or a name typed and left goes to the file's [Midi] section at
// once, as the main window's choice; an empty port field is the program's
// own port, and says so.
TEST_F(TapeWindowTest, TheMidiSectionShowsAndKeepsTheDeviceIdAndThePorts)
{
    OpenTape("Events=0\r\n[Midi]\r\nEnabled=0\r\nRate=25\r\nOffsetSeconds=0\r\nDeviceId=5\r\n"
             "OutPort=Ardour in\r\nInPort=\r\n");
    auto* midi = tape->findChild<MidiPanel*>();
    ASSERT_NE(midi, nullptr);
    EXPECT_EQ(midi->deviceId->value(), 5);
    EXPECT_EQ(midi->outPort->currentText(), QStringLiteral("Ardour in"));
    EXPECT_EQ(midi->inPort->currentText(), QString());
#if defined(_WIN32) && defined(REELWISE_MIDI_PORTS)
    // Windows' MIDI makes no port of the program's own: the hint asks for one.
    EXPECT_EQ(midi->inPort->lineEdit()->placeholderText(), QStringLiteral("a port's name (a loopback driver's)"));
#else
    EXPECT_EQ(midi->inPort->lineEdit()->placeholderText(), QStringLiteral("Reelwise's own port"));
#endif
    EXPECT_TRUE(midi->deviceId->toolTip().contains(QStringLiteral("127"))) << midi->deviceId->toolTip().toStdString();
    const auto file = [&] { return ReadWholeFile(folder.Path("reelwise.ini")).value_or(""); };

    QLineEdit* const deviceText = midi->deviceId->findChild<QLineEdit*>();
    ASSERT_NE(deviceText, nullptr);
    const struct {
        const char* what;
        QWidget* field;
        QString typed;
        Qt::Key leave;
        std::string written;  // the section's last three lines
        int32_t deviceId;
        std::string outPort;
        std::string inPort;
    } edits[] = {
        {"a device id", deviceText, QStringLiteral("17"), Qt::Key_Return,
         "DeviceId=17\r\nOutPort=Ardour in\r\nInPort=\r\n", 17, "Ardour in", ""},
        {"every device's id", deviceText, QStringLiteral("127"), Qt::Key_Tab,
         "DeviceId=127\r\nOutPort=Ardour in\r\nInPort=\r\n", 127, "Ardour in", ""},
        {"the input port, spaces around it", midi->inPort->lineEdit(), QStringLiteral("  Logic out "), Qt::Key_Return,
         "DeviceId=127\r\nOutPort=Ardour in\r\nInPort=Logic out\r\n", 127, "Ardour in", "Logic out"},
        {"the output port, left with Tab", midi->outPort->lineEdit(), QStringLiteral("Reaper"), Qt::Key_Tab,
         "DeviceId=127\r\nOutPort=Reaper\r\nInPort=Logic out\r\n", 127, "Reaper", "Logic out"},
        {"the output port emptied: the own port", midi->outPort->lineEdit(), QString(), Qt::Key_Return,
         "DeviceId=127\r\nOutPort=\r\nInPort=Logic out\r\n", 127, "", "Logic out"},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        edit.field->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return edit.field->hasFocus(); }));
        QTest::keyClick(edit.field, Qt::Key_A, Qt::ControlModifier);
        if (edit.typed.isEmpty())
            QTest::keyClick(edit.field, Qt::Key_Delete);
        else
            QTest::keyClicks(edit.field, edit.typed);
        QTest::keyClick(edit.field, edit.leave);
        EXPECT_NE(file().find("[Midi]\r\nEnabled=0\r\nRate=25\r\nOffsetSeconds=0\r\n" + edit.written),
                  std::string::npos)
            << file();
        EXPECT_EQ(form->Midi().deviceId, edit.deviceId);
        EXPECT_EQ(form->Midi().outPort, edit.outPort);
        EXPECT_EQ(form->Midi().inPort, edit.inPort);
    }
    EXPECT_TRUE(errors.boxes.empty());
}

// A stored value the program cannot take is said as it starts, on standard
// error and in the Tape window, without a box, and stays in the file as
// written until the user gives that value anew.
TEST_F(TapeWindowTest, AStoredValueNotTakenIsSaidAndKeptUntilGivenAnew)
{
    const std::string path = folder.Path("reelwise.ini");
    const std::string refusal = "[Tape] Length=9223372036854775807: longer than 100 km; read as not given";
    const auto start = [&](const std::string& settings) {
        form.reset();
        const StderrCapture said;
        OpenTape(settings);
        return said.Text();
    };
    const std::string note = "Not taken from the settings file:\n" + refusal;
    EXPECT_EQ(start("Events=0\r\n\r\n[Tape]\r\nPosition=0\r\nLength=9223372036854775807\r\n"),
              "reelwise: " + path + ": " + refusal + "\n");
    EXPECT_TRUE(tape->fileNote->isVisible());
    EXPECT_EQ(tape->fileNote->text().toStdString(), note);
    EXPECT_EQ(tape->length->currentIndex(), 0);  // not given
    Click(tape->addMark);
    form->close();
    EXPECT_NE(ReadWholeFile(path).value_or("").find("Length=9223372036854775807\r\n"), std::string::npos);
    EXPECT_NE(ReadWholeFile(path).value_or("").find("Mark1=0,Mark 1\r\n"), std::string::npos);

    // Said again at the next start, as long as the file holds it.
    EXPECT_EQ(start({}), "reelwise: " + path + ": " + refusal + "\n");
    EXPECT_EQ(tape->fileNote->text().toStdString(), note);
    tape->length->setCurrentIndex(tape->length->count() - 1);
    tape->typedLength->setText(QStringLiteral("12.5"));
    form->close();
    EXPECT_NE(ReadWholeFile(path).value_or("").find("Length=12500000\r\n"), std::string::npos);
    EXPECT_EQ(start({}), "");
    EXPECT_FALSE(tape->fileNote->isVisible());
    EXPECT_TRUE(errors.boxes.empty());

    // A value is shown as written, never taken for markup.
    tape->ShowSettingsRefused({"[Tape] Mark1=<b>x</b>: no events,name; passed over"});
    EXPECT_EQ(tape->fileNote->text(),
              QStringLiteral("Not taken from the settings file:\n[Tape] Mark1=<b>x</b>: no events,name; passed over"));
    EXPECT_EQ(tape->fileNote->textFormat(), Qt::PlainText);

    // A file mangled whole does not fill the window: five lines, and a count.
    tape->ShowSettingsRefused(std::vector<std::string>(7, refusal));
    const QString many = tape->fileNote->text();
    EXPECT_TRUE(tape->fileNote->isVisible());
    EXPECT_EQ(many.count(QString::fromStdString(refusal)), 5);
    EXPECT_TRUE(many.endsWith(QStringLiteral("\nand 2 more"))) << many.toStdString();
}

// A mark or a plan changed is in the file at once, not only at close: a
// crash loses none of it.
TEST_F(TapeWindowTest, AMarkIsKeptInTheFileAsItIsMade)
{
    OpenTape();
    Click(form->BtPlus);
    QTest::keyClick(tape, Qt::Key_M, Qt::ControlModifier);
    const auto fileHas = [&](const std::string& text) {
        return QTest::qWaitFor([&] {
            return ReadWholeFile(folder.Path("reelwise.ini")).value_or("").find(text) != std::string::npos;
        });
    };
    EXPECT_TRUE(fileHas("Mark1=1,Mark 1"));
    tape->recording->setText(QStringLiteral("45.5"));
    EXPECT_TRUE(fileHas("Recording=27300"));
}

// The tape starts at a mark, not at a row: a mark deleted before it moves
// neither the start nor what remains; the start deleted, the zero mark.
TEST_F(TapeWindowTest, TheStartStaysOnItsMarkWhenAnotherGoes)
{
    OpenTape();
    Click(tape->addMark);  // Mark 1 at 0
    for (int i = 0; i < 20; ++i)
        Click(form->BtPlus);
    Click(tape->addMark);  // Mark 2 a roller's turn on
    tape->length->setCurrentIndex(tape->length->count() - 1);
    tape->typedLength->setText(QStringLiteral("100"));
    ASSERT_EQ(tape->start->count(), 3);
    tape->start->setCurrentIndex(2);
    ASSERT_TRUE(Shows(tape->remaining, QStringLiteral("+100.000 m")));
    tape->marks->selectRow(1);
    Click(tape->deleteMark);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tape->start->count() == 2; }));
    EXPECT_EQ(tape->start->currentText(), QStringLiteral("Mark 2"));
    EXPECT_TRUE(Shows(tape->remaining, QStringLiteral("+100.000 m")));
    tape->marks->selectRow(1);
    Click(tape->deleteMark);
    ASSERT_TRUE(QTest::qWaitFor([&] { return tape->start->count() == 1; }));
    EXPECT_EQ(tape->start->currentText(), QStringLiteral("Zero"));
    EXPECT_TRUE(Shows(tape->remaining, QStringLiteral("+99.880 m")));
    // Kept as the mark's id: the file's start is the zero mark's.
    form->close();
    EXPECT_NE(ReadWholeFile(folder.Path("reelwise.ini")).value_or("").find("Start=0"), std::string::npos);
}

// What cannot be taken is said beside the fields, and the deck keeps what
// it had; a typed hub at a common reel's size stays typed.
TEST_F(TapeWindowTest, TypedValuesNotTakenAreSaidAndTypedHubsStayTyped)
{
    OpenTape();
    tape->recording->setText(QStringLiteral("45"));
    EXPECT_FALSE(tape->planNote->isVisible());
    struct Case {
        QLineEdit* field;
        QString text;
        QString said;
    };
    tape->length->setCurrentIndex(tape->length->count() - 1);
    tape->hub->setCurrentIndex(tape->hub->count() - 1);
    const Case cases[] = {
        {tape->recording, QStringLiteral("99999999999999999"), QStringLiteral("the recording is no time from 0.1 to 6000 minutes")},
        {tape->recording, QStringLiteral("abc"), QStringLiteral("the recording is no time")},
        {tape->typedLength, QStringLiteral("-3"), QStringLiteral("the typed length is no length from 0.000001 to 100000 metres")},
        {tape->typedHub, QStringLiteral("1000"), QStringLiteral("the typed hub is no hub from 10 to 300 mm across")},
    };
    for (const Case& c : cases) {
        c.field->setText(c.text);
        EXPECT_TRUE(tape->planNote->isVisible()) << c.text.toStdString();
        EXPECT_TRUE(tape->planNote->text().contains(c.said)) << tape->planNote->text().toStdString();
        c.field->clear();
    }
    EXPECT_EQ(form->Deck().TapePlan().recordingTenths, std::nullopt);  // cleared last
    tape->typedHub->setText(QStringLiteral("60"));
    EXPECT_FALSE(tape->planNote->isVisible());
    EXPECT_TRUE(form->Deck().TapePlan().hubTyped);
    form->close();
    form.reset();
    OpenTape();
    EXPECT_EQ(tape->hub->currentIndex(), tape->hub->count() - 1);
    EXPECT_EQ(tape->typedHub->text(), QStringLiteral("60"));
}

TEST_F(TapeWindowTest, ARunOfKnownLengthCalibratesTheRollerAsTyped)
{
    OpenTape();
    Click(tape->startRun);
    TypeAndEnter(form->feStep, QStringLiteral("1000"));
    Click(form->btStepP);
    ASSERT_TRUE(Shows(tape->run, QStringLiteral("1000 events")));
    tape->knownValue->setText(QStringLiteral("5.9"));
    Click(tape->calibrate);
    EXPECT_EQ(tape->calibration->text(), QStringLiteral("37.900 mm -> 37.561 mm: the count said 0.90 % too much."));
    ASSERT_TRUE(tape->apply->isEnabled());
    Click(tape->apply);
    EXPECT_EQ(State().FDiameter, 37561u);
    EXPECT_EQ(form->feDia->text(), QStringLiteral("37.561"));
    EXPECT_TRUE(Boxes().empty());
    // A timed run says that it trusts the deck's speed.
    tape->known->setCurrentIndex(1);
    tape->knownValue->setText(QStringLiteral("30.971"));
    Click(tape->calibrate);
    EXPECT_TRUE(tape->calibration->text().endsWith(QStringLiteral("(by the deck's speed)")));
}

// Beside the main window where there is room, else left of it, else at
// the screen's right edge; never beyond the screen, however small.
TEST(WindowPlacementTest, AToolWindowOpensWhereAllOfItIsOnTheScreen)
{
    const QMargins frame(1, 30, 1, 1);
    struct Case {
        QRect main;
        QSize size;
        QRect screen;
        QRect placed;
    };
    const Case cases[] = {
        {{507, 365, 291, 481}, {600, 700}, {0, 0, 1600, 1000}, {798, 269, 602, 731}},  // beside, moved up
        {{1100, 100, 291, 481}, {600, 500}, {0, 0, 1600, 1000}, {498, 100, 602, 531}},  // left of it
        {{100, 100, 291, 481}, {760, 500}, {0, 0, 1366, 728}, {391, 100, 762, 531}},    // a laptop
        {{400, 100, 291, 481}, {760, 500}, {0, 0, 1366, 728}, {604, 100, 762, 531}},    // no room either side
        {{300, 100, 291, 481}, {900, 900}, {0, 0, 1024, 728}, {122, 0, 902, 728}},      // over it, cut to the screen
        {{1700, 50, 291, 481}, {600, 500}, {1600, 0, 1280, 1024}, {1991, 50, 602, 531}},  // a second screen
    };
    for (const Case& c : cases) {
        const QRect placed = PlaceBeside(c.main, c.size, frame, c.screen);
        EXPECT_EQ(placed, c.placed) << c.main.x() << " " << c.size.width();
        EXPECT_TRUE(c.screen.contains(placed)) << c.main.x();
    }
}

// Qt on Windows 10 reports a resizable window's frame without its side and
// bottom borders; Wine draws them, 4 pixels each. Under Wine the Tape
// window once ran 4 pixels off a 1366 x 768 screen's right and bottom
// edges, and over the main window's side by as much where it went beside
// it. The cases are what Wine showed of the main window (its client area;
// Qt's frame is 23 pixels more at the top) on its screens, with the Tape
// window's 760 x 520. The Tape window as Wine draws it, and as Windows
// lays out its 8-pixel borders, lies on the screen, and beside the main
// window where there is room, off it.
TEST(WindowPlacementTest, ABorderTheSystemDrawsBeyondTheReportedFrameStaysOnTheScreen)
{
    const QMargins reported(0, 23, 0, 0);
    const QSize size(760, 520);
    struct Case {
        QRect client;  // the main window's, as Wine shows it
        QRect screen;
        bool beside;  // room for the Tape window on one side
    };
    const Case cases[] = {
        {{507, 418, 289, 449}, {0, 0, 1600, 1000}, true},    // where it opens
        {{1311, 418, 289, 449}, {0, 0, 1600, 1000}, true},   // at the right edge
        {{507, 551, 289, 449}, {0, 0, 1600, 1000}, true},    // at the bottom
        {{1311, 551, 289, 449}, {0, 0, 1600, 1000}, true},   // in the corner
        {{507, 308, 289, 449}, {0, 0, 1366, 768}, false},    // a laptop
        {{507, 260, 289, 449}, {0, 0, 1280, 720}, false},
        {{1900, 200, 289, 449}, {1600, 0, 1366, 768}, false},  // a second screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.client.x() << "," << c.client.y() << " on " << c.screen.width() << "x"
                                        << c.screen.height());
        const ToolWindowPlace placed = PlaceToolWindow(c.client.marginsAdded(reported), size, reported, c.screen);
        EXPECT_EQ(placed.size, size);
        const QRect frame(placed.position, placed.size.grownBy(reported));
        for (const int border : {4, 8}) {
            const QRect drawn = frame.marginsAdded(QMargins(border, 0, border, border));
            EXPECT_TRUE(c.screen.contains(drawn)) << border << ": " << drawn.x() << "," << drawn.y() << " "
                                                  << drawn.width() << "x" << drawn.height();
            if (c.beside) {
                EXPECT_FALSE(drawn.intersects(c.client)) << border << ": " << drawn.x();
            }
        }
    }
    // Worked by hand: no room either side on the laptop, so at its right
    // edge, 8 pixels in, and up so that 551 pixels fit below.
    const ToolWindowPlace laptop = PlaceToolWindow({507, 395, 289, 472}, size, reported, {0, 0, 1366, 768});
    EXPECT_EQ(laptop.position, QPoint(598, 217));
}

// A frame reported with a title bar alone is given the borders a system may
// draw beyond it; a frame with borders, or none at all, is taken as it is.
TEST(WindowPlacementTest, OnlyAFrameReportedWithoutBordersGetsThem)
{
    const std::pair<QMargins, QMargins> cases[] = {
        {{0, 23, 0, 0}, {8, 23, 8, 8}},  // Qt on Windows 10, under Wine
        {{0, 37, 0, 0}, {8, 37, 8, 8}},  // a title bar drawn without borders
        {{1, 30, 1, 1}, {1, 30, 1, 1}},  // a window manager's frame
        {{0, 0, 0, 0}, {0, 0, 0, 0}},    // no frame (offscreen, no window manager)
        {{4, 0, 4, 4}, {4, 0, 4, 4}},
    };
    for (const auto& [reported, drawn] : cases)
        EXPECT_EQ(DrawnFrame(reported), drawn) << reported.left() << "/" << reported.top();
}

// At its default size and font, on the test's 800 x 800 screen, all of the
// window is on the screen, its marks list shows five rows whole, and each
// figure's longest text fits its label.
TEST_F(TapeWindowTest, EveryTextFitsAtTheDefaultSize)
{
    OpenTape();
    const QRect available = tape->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(tape->frameGeometry()))
        << tape->frameGeometry().x() << "," << tape->frameGeometry().y() << " " << tape->frameGeometry().width() << "x"
        << tape->frameGeometry().height() << " min " << tape->minimumSizeHint().width() << "x"
        << tape->minimumSizeHint().height();
    for (int i = 0; i < 8; ++i)
        Click(tape->addMark);
    ASSERT_TRUE(CellShows(8, 0, QStringLiteral("Mark 8")));
    const int row = tape->marks->verticalHeader()->defaultSectionSize();
    EXPECT_GE(tape->marks->viewport()->height(), 5 * row);
    EXPECT_EQ(tape->marks->horizontalScrollBar()->maximum(), 0);  // every column whole

    ReelEstimate known;
    known.state = ReelEstimate::State::Known;
    known.turns = 400;
    known.thickness = 52.5;
    known.thicknessUncertainty = 0.45;
    known.remaining = 1097280000;
    known.remainingUncertainty = 23067000;
    const std::pair<QLabel*, std::string> longest[] = {
        {tape->remaining, ReelLine(known, 4762, 864000)},
        {tape->slips, ReelFaultsText({123456, 7890, 12})},
        {tape->speed, "winding back 1523.30 cm/s"},
    };
    for (const auto& [label, text] : longest) {
        label->setText(QString::fromStdString(text));
        tape->layout()->activate();
        EXPECT_LE(label->heightForWidth(label->width()), label->height()) << text;
    }
}

// A screen reader hears each figure with its name, as the eye reads it.
TEST_F(TapeWindowTest, AScreenReaderHearsTheFigures)
{
    OpenTape();
    tape->length->setCurrentIndex(1);
    ASSERT_TRUE(Shows(tape->remaining, QStringLiteral("+182.880 m")));
    for (QLabel* label : {tape->speed, tape->remaining, tape->slips}) {
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(reader, nullptr);
        const QString heard = reader->text(QAccessible::Name);
        EXPECT_TRUE(heard.endsWith(QStringLiteral(": ") + label->text())) << heard.toStdString();
    }
    EXPECT_EQ(QAccessible::queryAccessibleInterface(tape->remaining)->text(QAccessible::Name),
              QStringLiteral("Remains: +182.880 m, +0:16:00.0 at the selected speed (from the tape's length)"));
}


// The pixels of a widget's picture that are exactly `colour`.
int PixelsOf(QWidget* widget, const QColor& colour)
{
    const QImage picture = widget->grab().toImage();
    int found = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x)
            found += picture.pixelColor(x, y).rgb() == colour.rgb() ? 1 : 0;
    }
    return found;
}

// Under the speed line, the graph says "measuring" until counts come; a
// board's counts at 19.05 cm/s then draw a line of points at that speed,
// in the palette's colours, light or dark, and a screen reader hears the
// figure.
TEST(SpeedGraphTest, TheTapeWindowGraphsTheSpeedOfItsCounts)
{
    TapeDeck deck;
    DeckDriving driving(deck);
    TapeWindow tape(deck, driving, [] { return static_cast<int>(cmSigned6); }, [](double) {},
                    [](const DeckSettings&) {});
    tape.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tape));
    SpeedGraph* graph = tape.graph;
    ASSERT_NE(graph, nullptr);
    EXPECT_GE(graph->height(), SpeedGraph::MinimumHeight);
    EXPECT_EQ(graph->accessibleDescription(), QStringLiteral("Speed over the last 10 s: measuring"));
    const QColor plotted = graph->palette().color(QPalette::Highlight);
    EXPECT_EQ(PixelsOf(graph, plotted), 0);

    // Three seconds of a board at 19.05 cm/s on the 37.9 mm roller (an
    // event every 31.25 ms by its clock), the last one arriving now.
    constexpr int64_t Counts = 96;
    constexpr auto Each = std::chrono::microseconds(31250);
    const auto start = TapeDeck::Clock::now() - Counts * Each;
    for (int64_t i = 0; i <= Counts; ++i)
        deck.TakeSensorCount({1000 + i, i == 0, static_cast<uint32_t>(i * 31250), start + i * Each}, cmSigned6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !graph->Shown().points.empty(); }));
    // The event is 37900 * 314158 / 2e6 um, 32 a second.
    const double truth = 37900 * 314158.0 / 2e6 * 32;
    for (const SpeedHistory::Point& point : graph->Shown().points)
        EXPECT_NEAR(point.micrometresPerSecond, truth, truth * 0.01) << point.seconds;
    // "19.05 cm/s, ..." while it plays, "standing" once a second has passed
    // without a count (a slow machine): both a figure, no longer measuring.
    const QString heard = graph->accessibleDescription();
    EXPECT_TRUE(heard.startsWith(QStringLiteral("Speed over the last 10 s: 19.0")) ||
                heard == QStringLiteral("Speed over the last 10 s: standing"))
        << heard.toStdString();

    QPalette dark = graph->palette();
    dark.setColor(QPalette::Base, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::Text, QColor(0xe0, 0xe0, 0xe0));
    dark.setColor(QPalette::Highlight, QColor(0x3d, 0xae, 0xe9));
    for (const QPalette& colours : {graph->palette(), dark}) {
        graph->setPalette(colours);
        const int points = PixelsOf(graph, colours.color(QPalette::Highlight));
        // Three seconds of a ten-second window: a line a third as wide.
        EXPECT_GE(points, graph->width() / 6) << colours.color(QPalette::Base).name().toStdString();
        EXPECT_GT(PixelsOf(graph, colours.color(QPalette::Text)), 0);  // the axes' labels
        EXPECT_GT(PixelsOf(graph, colours.color(QPalette::Base)), graph->width() * graph->height() / 2);
    }
}

// Runs `act` on the next modal window of type T once its exec() shows it,
// from the event loop that exec() runs; a failure where none comes within a
// generous deadline.
template <class T>
void WhenModal(std::function<void(T*)> act)
{
    constexpr auto Deadline = std::chrono::seconds(30);
    constexpr int PollMilliseconds = 10;
    auto* timer = new QTimer;
    const auto until = std::chrono::steady_clock::now() + Deadline;
    QObject::connect(timer, &QTimer::timeout, [timer, until, act] {
        auto* shown = qobject_cast<T*>(QApplication::activeModalWidget());
        const bool late = std::chrono::steady_clock::now() > until;
        if ((shown == nullptr || !shown->isVisible()) && !late)
            return;
        timer->stop();
        timer->deleteLater();
        if (shown == nullptr)
            ADD_FAILURE() << "no " << T::staticMetaObject.className() << " came";
        else
            act(shown);
    });
    timer->start(PollMilliseconds);
}

// The tape of the exports: 1000 and 3000 events of the 37.9 mm roller
// are 31.250887 s and 93.752661 s at 19.05 cm/s (MarksExportTest).
const std::string MarkedTape = "Diameter=37900\r\nSpeed=19050\r\n\r\n[Tape]\r\nPosition=3000\r\nZero=0\r\n"
                               "Mark1=3000,Caf\xc3\xa9\r\nMark2=1000,Intro\r\n";

TEST_F(TapeWindowTest, ExportMarksWritesTheLabelsWhereTheLineSays)
{
    OpenTape(MarkedTape);
    const std::string path = folder.Path("side-a.txt");
    QString proposed, note;
    bool labelsChosen = false;
    WhenModal<MarksExportDialog>([&](MarksExportDialog* dialog) {
        proposed = dialog->path->text();
        note = dialog->note->text();
        labelsChosen = dialog->labels->isChecked();
        dialog->path->setText(QString::fromStdString(path));
        dialog->buttons->button(QDialogButtonBox::Save)->click();
    });
    tape->exportMarks->click();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral("tape-marks.txt"))) << proposed.toStdString();
    EXPECT_TRUE(labelsChosen);
    EXPECT_EQ(note, QString::fromUtf8("Times from the mark \xe2\x80\x9cZero\xe2\x80\x9d (the tape's start) at 19.05 cm/s, "
                                      "the selected speed (none measured)."));
    EXPECT_EQ(ReadWholeFile(path).value_or(""), "31.250887\t31.250887\tIntro\n93.752661\t93.752661\tCaf\xc3\xa9\n");
    EXPECT_TRUE(tape->exportNote->isVisible());
    EXPECT_EQ(tape->exportNote->text(), QStringLiteral("2 marks written to ") + QString::fromStdString(path));
}

// An existing file is replaced only when the user says so: "No" brings the
// dialog back with the file untouched, "Yes" replaces it. Choosing the CUE
// sheet turns the line's ".txt" into ".cue".
TEST_F(TapeWindowTest, ExportMarksAsksBeforeReplacingAFile)
{
    OpenTape(MarkedTape);
    folder.Write("side-a.cue", "old");
    const auto chooseCue = [&](MarksExportDialog* dialog) {
        dialog->path->setText(QString::fromStdString(folder.Path("side-a.txt")));
        dialog->cue->click();
        EXPECT_EQ(dialog->Path().toStdString(), folder.Path("side-a.cue"));
        dialog->buttons->button(QDialogButtonBox::Save)->click();
    };
    QString question;
    WhenModal<MarksExportDialog>([&](MarksExportDialog* dialog) {
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            question = box->text();
            WhenModal<MarksExportDialog>([](MarksExportDialog* again) {
                again->buttons->button(QDialogButtonBox::Cancel)->click();
            });
            box->button(QMessageBox::No)->click();
        });
        chooseCue(dialog);
    });
    tape->exportMarks->click();
    EXPECT_EQ(question, QString::fromStdString(folder.Path("side-a.cue")) + QStringLiteral(" is there already. Replace it?"));
    EXPECT_EQ(folder.Read("side-a.cue"), "old");
    EXPECT_FALSE(tape->exportNote->isVisible());

    WhenModal<MarksExportDialog>([&](MarksExportDialog* dialog) {
        WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        chooseCue(dialog);
    });
    tape->exportMarks->click();
    EXPECT_EQ(folder.Read("side-a.cue"),
              "REM COMMENT \"Marks of a tape from Reelwise, timed from the mark 'Zero' at 19.05 cm/s, the selected "
              "speed (none measured)\"\n"
              "FILE \"side-a.wav\" WAVE\n"
              "  TRACK 01 AUDIO\n    TITLE \"Zero\"\n    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n    TITLE \"Intro\"\n    INDEX 01 00:31:18\n"
              "  TRACK 03 AUDIO\n    TITLE \"Caf\xc3\xa9\"\n    INDEX 01 01:33:56\n");
}

// A name longer than a CUE sheet's titles hold: the dialog says, while the
// CUE sheet is chosen, that the sheet cuts it; the sheet written holds its
// first 80 bytes, cut between two characters.
TEST_F(TapeWindowTest, ExportMarksSaysACueSheetCutsALongName)
{
    const std::string name = std::string(79, 'a') + "\xc3\xa9 (live)";
    OpenTape("Diameter=37900\r\nSpeed=19050\r\n\r\n[Tape]\r\nPosition=3000\r\nZero=0\r\nMark1=1000," + name +
             "\r\nMark2=3000,Coda\r\n");
    bool hiddenForLabels = false, shownForCue = false, hiddenAgain = false;
    QString cueNote;
    WhenModal<MarksExportDialog>([&](MarksExportDialog* dialog) {
        hiddenForLabels = dialog->labels->isChecked() && dialog->cueNote->isHidden();
        dialog->cue->click();
        shownForCue = !dialog->cueNote->isHidden();
        cueNote = dialog->cueNote->text();
        dialog->labels->click();
        hiddenAgain = dialog->cueNote->isHidden();
        dialog->cue->click();
        dialog->path->setText(QString::fromStdString(folder.Path("side-a.cue")));
        dialog->buttons->button(QDialogButtonBox::Save)->click();
    });
    tape->exportMarks->click();
    EXPECT_TRUE(hiddenForLabels);
    EXPECT_TRUE(shownForCue);
    EXPECT_TRUE(hiddenAgain);
    EXPECT_EQ(cueNote, QStringLiteral("A CUE sheet's titles hold 80 bytes: the name of 1 mark is cut there (Audacity "
                                      "labels keep names whole)."));
    const std::string sheet = folder.Read("side-a.cue");
    EXPECT_NE(sheet.find("    TITLE \"" + std::string(79, 'a') + "\"\n    INDEX 01 00:31:18\n"), std::string::npos)
        << sheet;
    EXPECT_NE(sheet.find("    TITLE \"Coda\"\n"), std::string::npos) << sheet;
}

// A file that cannot be written is said in a box, and the dialog comes
// back for another place; a tape without marks opens no dialog at all.
TEST_F(TapeWindowTest, ExportMarksSaysWhatItCouldNotDo)
{
    OpenTape(MarkedTape);
    const std::string nowhere = folder.Path("no-folder/side-a.txt");
    QString warning;
    WhenModal<MarksExportDialog>([&](MarksExportDialog* dialog) {
        WhenModal<QMessageBox>([&](QMessageBox* box) {
            warning = box->text();
            WhenModal<MarksExportDialog>([](MarksExportDialog* again) {
                again->buttons->button(QDialogButtonBox::Cancel)->click();
            });
            box->button(QMessageBox::Ok)->click();
        });
        dialog->path->setText(QString::fromStdString(nowhere));
        dialog->buttons->button(QDialogButtonBox::Save)->click();
    });
    tape->exportMarks->click();
    EXPECT_TRUE(warning.startsWith(QStringLiteral("The marks were not written: Cannot create file"))) << warning.toStdString();
    EXPECT_FALSE(folder.Exists("no-folder"));
    EXPECT_FALSE(tape->exportNote->isVisible());

    tape->newTape->setFocus();
    QString told;
    WhenModal<QMessageBox>([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
    tape->newTape->click();
    WhenModal<QMessageBox>([&](QMessageBox* box) {
        told = box->text();
        box->button(QMessageBox::Ok)->click();
    });
    tape->exportMarks->click();
    EXPECT_EQ(told, QStringLiteral("Nothing to export: the tape has no marks but its zero."));
}

// The times go by the speed the tape was measured playing at, kept once it
// stops: a board's counts 1 % slow of 19.05 cm/s (an event every 31566 us
// by its clock, 5953.294 um each: 188597 um/s) for ten seconds, a mark
// set there, 320 events (1905054 um) from the zero: 10.101 s, where the
// selected 19.05 cm/s would say 10.000 s.
TEST(TapeWindowExportTest, TimesGoByTheMeasuredSpeed)
{
    TapeDeck deck;
    DeckDriving driving(deck);
    TapeWindow tape(deck, driving, [] { return static_cast<int>(cmSigned6); }, [](double) {}, [](const DeckSettings&) {});
    tape.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tape));
    constexpr int64_t Counts = 320;
    constexpr auto Each = std::chrono::microseconds(31566);
    const auto start = TapeDeck::Clock::now() - Counts * Each - std::chrono::seconds(2);
    for (int64_t i = 0; i <= Counts; ++i)
        deck.TakeSensorCount({1000 + i, i == 0, static_cast<uint32_t>(i * 31566), start + i * Each}, cmSigned6);
    ASSERT_TRUE(deck.AddMark().has_value());
    const TempFolder folder;
    const std::string path = folder.Path("measured.txt");
    QString note;
    WhenModal<MarksExportDialog>([&](MarksExportDialog* dialog) {
        note = dialog->note->text();
        dialog->path->setText(QString::fromStdString(path));
        dialog->buttons->button(QDialogButtonBox::Save)->click();
    });
    tape.exportMarks->click();
    EXPECT_TRUE(note.endsWith(QStringLiteral("cm/s, measured as the tape played."))) << note.toStdString();
    const std::string labels = ReadWholeFile(path).value_or("");
    ASSERT_EQ(labels.substr(labels.find('\t', labels.find('\t') + 1)), "\tMark 1\n");
    const double truth = 1905054 / (37900 * 314158.0 / 2e6 / 0.031566);
    double seconds = 0;  // as written, whatever the locale
    std::from_chars(labels.data(), labels.data() + labels.size(), seconds);
    EXPECT_NEAR(seconds, truth, 0.002) << labels;
}

}  // namespace
}  // namespace reelwise
