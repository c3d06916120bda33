// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The Tape window driving a simulated deck through its board on a
// pseudo-terminal, as a user drives it: to a mark by its button and by a
// double-click, stopped by Esc and by Space, the caption while it drives,
// and the deck let go as the window closes in the middle of a wind.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <numbers>
#include <string>
#include <thread>
#include <vector>

#include "controls/RadioGroup.h"
#include "deck/TapeDeck.h"
#include "files/WholeFile.h"
#include "sensor/VirtualPort.h"
#include "sim/BoardRemote.h"
#include "sim/Deck.h"
#include "sim/DeckKinds.h"
#include "testsupport/DeckOnPort.h"
#include "testsupport/Form1Fixture.h"
#include "window/DeckDriving.h"
#include "window/TapeWindow.h"

namespace reelwise {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int Generous = 60000;  // ms: a wait for the deck, however slow the machine
// The marks the tests drive to, in events from where the simulated deck
// stands at first (the window's count 0, the deck's roller count 0):
// Chorus 18 m on, Far 360 m on, too far for a test to reach, and Near, 5 s
// of play on.
constexpr int64_t ChorusEvents = 3000;
constexpr int64_t FarEvents = 60000;
constexpr int64_t NearEvents = 160;
const std::string TapeSection = "\r\n[Tape]\r\nPosition=0\r\nZero=0\r\nMark1=" + std::to_string(ChorusEvents) +
                                ",Chorus\r\nMark2=" + std::to_string(FarEvents) + ",Far\r\nMark3=" +
                                std::to_string(NearEvents) + ",Near\r\n";

class DriveWindowTest : public Form1Fixture {
protected:
    // The window on the simulated deck's port, counting, the Tape window
    // open and active.
    void OpenOnDeck()
    {
        Open("Events=0\r\n" + TapeSection + "\r\n[Sensor]\r\nPort=" + deck.Port() + "\r\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return Caption() == "Reelwise - " + deck.Port(); }, Generous)) << Caption();
        form->ShowTapeWindow();
        tape = form->Tape();
        ASSERT_NE(tape, nullptr);
        tape->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tape));
        ASSERT_EQ(tape->marks->rowCount(), 4);
    }

    std::string Caption() const { return form->windowTitle().toStdString(); }
    std::string Line() const { return tape->drive->text().toStdString(); }
    bool Driving() const { return form->Driving().Driving(); }

    bool WaitForLine(const std::string& start) const
    {
        return QTest::qWaitFor([&] { return Line().rfind(start, 0) == 0; }, Generous);
    }
    // Winding, the tape moving fast: a stop is a stop of a real wind.
    bool WaitForWind()
    {
        return QTest::qWaitFor([&] { return Line().rfind("Winding to", 0) == 0 && deck.Truth().speed > 1e6; },
                               Generous);
    }
    bool WaitForStanding()
    {
        return QTest::qWaitFor([&] { return !Driving() && deck.Truth().standing; }, Generous);
    }

    // The line a landing at the deck's true count shows, worked from the
    // deck itself: its roller's count off the mark, and the length of an
    // event on a 37.9 mm roller.
    std::string LandingAt(int64_t mark, const std::string& name)
    {
        const int64_t off = deck.Truth().rollerCount - mark;
        if (off == 0)
            return "Landed on " + name + ".";
        const int64_t count = std::llabs(off);
        char text[120];
        std::snprintf(text, sizeof text, "Landed %lld %s (%.0f mm) %s %s.", static_cast<long long>(count),
                      count == 1 ? "event" : "events", static_cast<double>(count) * std::numbers::pi * 37.9 / 20,
                      off > 0 ? "past" : "short of", name.c_str());
        return text;
    }

    // A double-click on a cell, as a mouse makes it: a click, then a second
    // press within the double-click time. (QTest's double-click alone came
    // to this view as one press, with Qt 6 offscreen: no double-click.)
    void DoubleClick(int row, int column) const
    {
        const QPoint centre = tape->marks->visualItemRect(tape->marks->item(row, column)).center();
        QTest::mouseClick(tape->marks->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(tape->marks->viewport(), Qt::LeftButton, {}, centre);
    }

    void LetGoMidWind(bool close);

    DeckOnPort deck;
    TapeWindow* tape = nullptr;
};

// The button goes to the chosen mark, a double-click on a mark's figures
// goes to it, one on its name edits the name; each landing within the
// deck's tolerance (1 event) and shown as the deck really stands. The
// caption says while the deck is driven, and not after.
TEST_F(DriveWindowTest, GoesToAMarkByItsButtonAndByADoubleClick)
{
    OpenOnDeck();
    const std::string standing = Caption();
    tape->marks->selectRow(1);
    Click(tape->goTo);
    EXPECT_EQ(Caption(), standing + " - driving the deck");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Driving(); }, Generous)) << Line();
    ASSERT_TRUE(WaitForStanding());
    EXPECT_LE(std::llabs(deck.Truth().rollerCount - ChorusEvents), 1);
    EXPECT_EQ(Line(), LandingAt(ChorusEvents, "Chorus"));
    EXPECT_EQ(Caption(), standing);

    // Back to zero's row by a double-click on its counter.
    DoubleClick(0, 1);
    EXPECT_EQ(Caption(), standing + " - driving the deck");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Driving(); }, Generous)) << Line();
    ASSERT_TRUE(WaitForStanding());
    EXPECT_LE(std::llabs(deck.Truth().rollerCount), 1);
    EXPECT_EQ(Line(), LandingAt(0, "Zero"));
    EXPECT_EQ(Caption(), standing);

    // On a name, a double-click edits it and drives nothing.
    DoubleClick(1, 0);
    const auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(tape->marks->isAncestorOf(editor));
    EXPECT_EQ(editor->text(), QStringLiteral("Chorus"));
    EXPECT_FALSE(Driving());
    EXPECT_TRUE(errors.boxes.empty());
}

// "Play to" plays from here and stops at the mark, landing as the deck
// really stands.
TEST_F(DriveWindowTest, PlaysToAMarkAndStopsThere)
{
    OpenOnDeck();
    const QList<QTableWidgetItem*> near = tape->marks->findItems(QStringLiteral("Near"), Qt::MatchExactly);
    ASSERT_EQ(near.size(), 1);
    tape->marks->selectRow(near.front()->row());
    Click(tape->playTo);
    ASSERT_TRUE(WaitForLine("Playing to Near")) << Line();
    ASSERT_TRUE(WaitForStanding()) << Line();
    EXPECT_EQ(Line(), LandingAt(NearEvents, "Near"));
    EXPECT_LE(std::llabs(deck.Truth().rollerCount - NearEvents), 1);
}

// The speed the meter measured as the deck played goes to the settings
// file as it is first measured, not only at the close: the command line,
// which has no meter, times the marks by it from there. It outlives the
// stop, the close and a new start; another selected speed empties it at
// once.
TEST_F(DriveWindowTest, TheMeasuredPlayingSpeedIsKeptInTheSettingsFile)
{
    OpenOnDeck();
    // The value of a key of the file as it is on disk now; none: "".
    const auto keyOnDisk = [&](const std::string& key) {
        const std::string text = folder.Read("reelwise.ini");
        const size_t at = text.find("\r\n" + key + "=");
        if (at == std::string::npos)
            return std::string();
        const size_t from = at + key.size() + 3;
        return text.substr(from, text.find('\r', from) - from);
    };
    const auto centimetres = [](const std::string& text) {
        double value = 0;
        std::from_chars(text.data(), text.data() + text.size(), value);
        return value;
    };
    EXPECT_EQ(keyOnDisk("MeasuredSpeed"), "");
    const QList<QTableWidgetItem*> near = tape->marks->findItems(QStringLiteral("Near"), Qt::MatchExactly);
    ASSERT_EQ(near.size(), 1);
    tape->marks->selectRow(near.front()->row());
    Click(tape->playTo);
    double played = 0;  // um/s: the deck's true speed, once at its play speed
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            if (const sim::DeckTruth truth = deck.Truth(); truth.atPlaySpeed)
                played = truth.speed;
            return !keyOnDisk("MeasuredSpeed").empty();
        },
        Generous))
        << folder.Read("reelwise.ini");
    EXPECT_TRUE(Driving()) << "written only at the stop";
    EXPECT_EQ(keyOnDisk("MeasuredFor"), "19050");
    ASSERT_TRUE(WaitForStanding()) << Line();
    ASSERT_GT(played, 0);
    // The meter's last reading as the deck played, kept after the stop. Its
    // fit over 5 s of play takes in the deck's start, so it lies a little
    // below the deck's play speed: the file has the meter's figure, not
    // the truth. Written as it came, it lies within the reading's noise.
    ASSERT_TRUE(form->Deck().LastPlaying().has_value());
    const SpeedReading last = *form->Deck().LastPlaying();
    EXPECT_NEAR(last.micrometresPerSecond, played, played * 0.02);
    const double noise = std::max(TapeDeck::PlayingEditBeyond, last.uncertaintyPercent) / 100;
    EXPECT_NEAR(centimetres(keyOnDisk("MeasuredSpeed")) * 1e4, last.micrometresPerSecond,
                last.micrometresPerSecond * noise * 2 + 1)
        << keyOnDisk("MeasuredSpeed");

    // The close writes the last reading, to the um/s.
    form->close();
    form.reset();
    const std::string closed = keyOnDisk("MeasuredSpeed");
    ASSERT_FALSE(closed.empty()) << folder.Read("reelwise.ini");
    EXPECT_NEAR(centimetres(closed) * 1e4, last.micrometresPerSecond, 0.5) << closed;
    EXPECT_EQ(keyOnDisk("MeasuredFor"), "19050");

    // A new start takes it back as the speed the tape last played at.
    form = std::make_unique<TForm1>(folder.Path("reelwise.ini"));
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    ASSERT_TRUE(form->Deck().LastPlaying().has_value());
    EXPECT_NEAR(form->Deck().LastPlaying()->micrometresPerSecond, centimetres(closed) * 1e4, 0.5);
    Click(form->rgSpeed->Button(2));  // 38.10 cm/s: the deck plays at it from now on
    EXPECT_FALSE(form->Deck().LastPlaying().has_value());
    EXPECT_EQ(keyOnDisk("MeasuredSpeed"), "");
    EXPECT_NE(folder.Read("reelwise.ini").find("\r\nMeasuredSpeed=\r\nMeasuredFor=\r\n"), std::string::npos)
        << folder.Read("reelwise.ini");
    EXPECT_TRUE(errors.boxes.empty());
}

// "Loop" plays from the chosen mark to the next one along the tape, as
// many times as its box says (typed), and ends standing at the loop's end.
TEST_F(DriveWindowTest, LoopsFromAMarkToTheNextAsManyTimesAsTyped)
{
    OpenOnDeck();
    tape->marks->selectRow(0);  // Zero; the next mark along the tape is Near
    tape->loopTimes->setFocus();
    QTest::keyClick(tape->loopTimes, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(tape->loopTimes, QStringLiteral("2"));
    ASSERT_EQ(tape->loopTimes->value(), 2);
    Click(tape->loop);
    ASSERT_TRUE(WaitForLine("Playing to Zero to Near")) << Line();
    EXPECT_NE(Line().find("; pass 1 of 2"), std::string::npos) << Line();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Line().find("; pass 2 of 2") != std::string::npos; }, Generous)) << Line();
    ASSERT_TRUE(WaitForStanding()) << Line();
    const std::string landed = LandingAt(NearEvents, "Near");  // "Landed ... Near."
    EXPECT_EQ(Line(), "Played Zero to Near 2 times; l" + landed.substr(1)) << Line();
    // From the last mark there is no next one: refused, nothing driven.
    const QList<QTableWidgetItem*> far = tape->marks->findItems(QStringLiteral("Far"), Qt::MatchExactly);
    ASSERT_EQ(far.size(), 1);
    tape->marks->selectRow(far.front()->row());
    Click(tape->loop);
    EXPECT_EQ(Line(), "No mark lies past Far on the tape: a loop runs from a mark to the next one.");
    EXPECT_FALSE(Driving());
}

// Esc and Space stop a wind wherever the focus is in the Tape window: the
// deck stands and the line says so. Space typed into a name being edited
// is the name's blank, and the deck winds on.
TEST_F(DriveWindowTest, EscAndSpaceStopAWind)
{
    OpenOnDeck();
    const struct {
        Qt::Key key;
        bool editFirst;  // a name is edited (and a blank typed) while it winds
    } stops[] = {{Qt::Key_Escape, false}, {Qt::Key_Space, true}};
    for (const auto& stop : stops) {
        SCOPED_TRACE(stop.key);
        tape->marks->selectRow(2);
        Click(tape->goTo);
        ASSERT_TRUE(WaitForWind()) << Line();
        QWidget* focus = tape->goTo;
        if (stop.editFirst) {
            tape->marks->editItem(tape->marks->item(1, 0));
            QWidget* editor = QApplication::focusWidget();
            ASSERT_NE(editor, nullptr);
            QTest::keyClicks(editor, QStringLiteral("a b"));
            EXPECT_TRUE(Driving());
            QTest::keyClick(editor, Qt::Key_Return);
            ASSERT_TRUE(QTest::qWaitFor([&] { return tape->marks->item(1, 0)->text() == QStringLiteral("a b"); }));
            focus = tape->marks;
        }
        ASSERT_TRUE(Driving());
        focus->setFocus();
        QTest::keyClick(focus, stop.key);
        ASSERT_TRUE(WaitForStanding()) << Line();
        EXPECT_TRUE(WaitForLine("Stopped, as you asked")) << Line();
        EXPECT_EQ(Caption(), "Reelwise - " + deck.Port());
    }
    EXPECT_TRUE(errors.boxes.empty());
}

// "Deck..." is off while the deck is driven (new values would let the
// drive go), and on again once it stands.
TEST_F(DriveWindowTest, TheDecksValuesAreTypedOnlyWhileItStands)
{
    OpenOnDeck();
    EXPECT_TRUE(tape->deckValues->isEnabled());
    tape->marks->selectRow(2);
    Click(tape->goTo);
    ASSERT_TRUE(WaitForWind()) << Line();
    EXPECT_FALSE(tape->deckValues->isEnabled());
    Click(tape->deckValues);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    Click(tape->stop);
    ASSERT_TRUE(WaitForStanding()) << Line();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tape->deckValues->isEnabled(); }, Generous));
    EXPECT_TRUE(errors.boxes.empty());
}

// The window closed in the middle of a wind (the close button, or a
// termination signal, which closes it alike), or destroyed with no close
// at the program's end: the board hears stop and free before the port
// closes, stops watching the heartbeat, and the deck stands; the braking
// learned is in the settings file after a close.
void DriveWindowTest::LetGoMidWind(bool close)
{
    OpenOnDeck();
    tape->marks->selectRow(2);
    Click(tape->goTo);
    ASSERT_TRUE(WaitForWind()) << Line();
    if (close)
        form->close();
    form.reset();
    // The board stops watching at free, or at a second's silence: its
    // commands are all in by then.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !deck.Watching() && deck.Truth().standing; }, Generous));
    const std::vector<std::string> verbs = deck.Verbs();
    ASSERT_GE(verbs.size(), 2u);
    EXPECT_EQ(verbs[verbs.size() - 2], "stop");
    EXPECT_EQ(verbs.back(), "free");
    if (close) {
        EXPECT_NE(ReadWholeFile(folder.Path("reelwise.ini")).value_or("").find("\r\n[Deck]\r\n"), std::string::npos);
    }
}

TEST_F(DriveWindowTest, ClosingMidWindLetsGoOfTheDeck)
{
    LetGoMidWind(true);
}

TEST_F(DriveWindowTest, DestroyedMidWindWithNoCloseLetsGoOfTheDeck)
{
    LetGoMidWind(false);
}

}  // namespace
}  // namespace reelwise
