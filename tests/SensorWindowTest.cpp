// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The window counting along with a roller sensor, a pseudo-terminal pair
// standing for the board: counts, wraps in every mode, lines that are no
// counts, a board unplugged and plugged in again, ports that cannot be
// opened, and the choice kept in the settings file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "controls/RadioGroup.h"
#include "counter/CounterConstants.h"
#include "sensor/SerialPort.h"
#include "testsupport/Form1Fixture.h"
#include "testsupport/PseudoTerminal.h"
#include "tape/SimulatedTape.h"
#include "window/TapeWindow.h"

namespace reelwise {
namespace {

class SensorWindowTest : public Form1Fixture {
protected:
    std::string Caption() const { return form->windowTitle().toStdString(); }

    bool WaitForCaption(const std::string& caption) const
    {
        return QTest::qWaitFor([&] { return Caption() == caption; }, 30000);
    }

    bool WaitForEvents(const std::string& events) const
    {
        return QTest::qWaitFor([&] { return form->feEvents->text().toStdString() == events; }, 30000);
    }
};

TEST_F(SensorWindowTest, TheBoardsCountsMoveTheCounterAndItsWraps)
{
    PseudoTerminal board;
    Open();
    form->UseSensor(board.Port());
    ASSERT_TRUE(WaitForCaption("Reelwise - " + board.Port() + " (waiting for counts)")) << Caption();
    ASSERT_TRUE(board.Send("# quadrature board\r\n1000\r\n1003\r\n"));
    ASSERT_TRUE(WaitForEvents("3"));
    EXPECT_TRUE(WaitForCaption("Reelwise - " + board.Port()));
    // Each mode wraps as its step buttons do: one event below the unsigned
    // modes' zero to their top, one past each mode's top (Ovf first) to the
    // other end.
    const struct {
        int mode;
        QAbstractButton* (*first)(TForm1&);
        int step;
        const char* events;
    } wraps[] = {
        {cmUnsigned6Tenths, [](TForm1& f) -> QAbstractButton* { return f.BtReset; }, -1, "460786"},
        {cmUnsigned6, [](TForm1& f) -> QAbstractButton* { return f.btOvf; }, +1, "0"},
        {cmSigned6, [](TForm1& f) -> QAbstractButton* { return f.btOvf; }, +1, "-460787"},
        {cmSigned7Tenths, [](TForm1& f) -> QAbstractButton* { return f.btOvf; }, +1, "-460787"},
    };
    int64_t boardCount = 1003;
    for (const auto& wrap : wraps) {
        SCOPED_TRACE(wrap.mode);
        Click(form->rgMode->Button(wrap.mode));
        Click(wrap.first(*form));
        boardCount += wrap.step;
        ASSERT_TRUE(board.Send(std::to_string(boardCount) + "\r\n"));
        EXPECT_TRUE(WaitForEvents(wrap.events)) << form->feEvents->text().toStdString();
    }
    Click(form->BtReset);  // the display, not the board
    Click(form->rgMode->Button(cmSigned6));
    ASSERT_TRUE(board.Send(std::to_string(boardCount + 1) + "\r\nnoise\r\n" + std::string(4096, '9') + "\r\n" +
                           std::to_string(boardCount + 2) + "\r\n"));
    EXPECT_TRUE(WaitForEvents("2"));
    EXPECT_TRUE(WaitForCaption("Reelwise - " + board.Port() + ", 2 lines skipped")) << Caption();
    EXPECT_TRUE(errors.boxes.empty());
}

// Unplugged, the count stays and the caption says so; plugged in again
// under the name the system gives the board, the first count is a new
// reference: no jump.
TEST_F(SensorWindowTest, ABoardUnpluggedAndPluggedInAgain)
{
    const std::string name = folder.Path("usb-Reelwise_Sensor-if00");
    auto board = std::make_unique<PseudoTerminal>();
    std::filesystem::create_symlink(board->Port(), name);
    Open();
    form->UseSensor(name);
    ASSERT_TRUE(WaitForCaption("Reelwise - " + name + " (waiting for counts)")) << Caption();
    ASSERT_TRUE(board->Send("\n50\n55\n"));
    ASSERT_TRUE(WaitForEvents("5"));
    board.reset();
    std::filesystem::remove(name);
    ASSERT_TRUE(WaitForCaption("Reelwise - " + name + " (unplugged)")) << Caption();
    EXPECT_EQ(form->feEvents->text().toStdString(), "5");
    board = std::make_unique<PseudoTerminal>();
    std::filesystem::create_symlink(board->Port(), name);
    ASSERT_TRUE(WaitForCaption("Reelwise - " + name + " (waiting for counts)")) << Caption();
    ASSERT_TRUE(board->Send("\n7000\n7002\n"));
    EXPECT_TRUE(WaitForEvents("7"));
}

// A count the user types into Events while the sensor counts stays as
// typed: the board's counts move the counter and the other figures, and
// the typed count is taken on Enter, the sensor moving on from it; Escape
// gives the field back to the live count. Real key presses, as typed.
TEST_F(SensorWindowTest, ACountTypedWhileTheSensorCountsIsKept)
{
    PseudoTerminal board;
    Open();
    form->UseSensor(board.Port());
    ASSERT_TRUE(WaitForCaption("Reelwise - " + board.Port() + " (waiting for counts)")) << Caption();
    ASSERT_TRUE(board.Send("\n1000\n1003\n"));
    ASSERT_TRUE(WaitForEvents("3"));
    const auto waitForCount = [&](int32_t events) {
        return QTest::qWaitFor([&] { return State().FEvents == events; }, 30000);
    };

    QTest::mouseClick(form->feEvents, Qt::LeftButton);
    QTest::keyClick(form->feEvents, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(form->feEvents, QStringLiteral("12"));
    ASSERT_TRUE(board.Send("1010\n"));
    ASSERT_TRUE(waitForCount(10));
    QApplication::processEvents();
    EXPECT_EQ(Shown(), (std::vector<std::string>{"12", "0.059532", "0.313", " 0.00.00"}));
    QTest::keyClicks(form->feEvents, QStringLiteral("000"));
    QTest::keyClick(form->feEvents, Qt::Key_Return);
    EXPECT_EQ(State().FEvents, 12000);
    ASSERT_TRUE(board.Send("1011\n"));
    ASSERT_TRUE(WaitForEvents("12001"));

    QTest::keyClicks(form->feEvents, QStringLiteral("5"));  // Enter left all selected: "5" replaces it
    ASSERT_TRUE(board.Send("1013\n"));
    ASSERT_TRUE(waitForCount(12003));
    QApplication::processEvents();
    EXPECT_EQ(form->feEvents->text().toStdString(), "5");
    QTest::keyClick(form->feEvents, Qt::Key_Escape);
    EXPECT_EQ(form->feEvents->text().toStdString(), "12003");
    EXPECT_EQ(State().FEvents, 12003);
    EXPECT_TRUE(errors.boxes.empty());
}

// A speed of 0 from the settings file fails every step at the reading: the
// box says so once, not once a batch, while the counts still move the
// count; once a speed is chosen the counter shows them, and a new failure
// is shown again.
TEST_F(SensorWindowTest, AFailingCountShowsOneBoxForItsCause)
{
    PseudoTerminal board;
    Open("Speed=0\r\n");
    errors.boxes.clear();  // the start's own box
    form->UseSensor(board.Port());
    ASSERT_TRUE(WaitForCaption("Reelwise - " + board.Port() + " (waiting for counts)")) << Caption();
    ASSERT_TRUE(board.Send("\n0\n"));
    for (int count = 1; count <= 5; ++count) {
        ASSERT_TRUE(board.Send(std::to_string(count) + "\n"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return State().FEvents == count; }, 30000));
    }
    ASSERT_EQ(errors.boxes.size(), 1u);
    EXPECT_EQ(errors.boxes[0].text, "Division by zero.");
    Click(form->rgSpeed->Button(0));  // another item than the one shown
    EXPECT_EQ(form->feEvents->text().toStdString(), "5");
    // Counts work again; a later failure of the same cause is a new box.
    ASSERT_TRUE(board.Send("6\n"));
    ASSERT_TRUE(WaitForEvents("6"));
    form->feDia->SetValue(0);  // no event has a length: Ovf fails
    Click(form->btOvf);
    EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(SensorWindowTest, APortThatCannotBeOpenedIsSaidAndTheWindowWorksOn)
{
    PseudoTerminal board;
    SerialPort holder;
    ASSERT_TRUE(holder.Open(board.Port()));
    const struct {
        std::string port, caption;
    } cases[] = {
        {folder.Path("ttyNONE"), "no such port (is the board plugged in?)"},
        {board.Port(), "the port is in use by another program"},
    };
    Open();
    for (const auto& c : cases) {
        form->UseSensor(c.port);
        EXPECT_TRUE(WaitForCaption("Reelwise - " + c.port + ": " + c.caption)) << Caption();
        Click(form->BtPlus);
    }
    EXPECT_EQ(form->feEvents->text().toStdString(), "2");
    form->UseSensor({});
    EXPECT_EQ(Caption(), "Reelwise");
    EXPECT_TRUE(errors.boxes.empty());
}

// The window's own menu, opened by a right click on it as a user opens it:
// the port in use is listed and checked, and "None" stops counting along.
TEST_F(SensorWindowTest, TheRightClickMenuChoosesThePort)
{
    PseudoTerminal board;
    Open();
    form->UseSensor(board.Port());
    ASSERT_TRUE(WaitForCaption("Reelwise - " + board.Port() + " (waiting for counts)")) << Caption();
    // Answers the menu once it shows: what it lists, and a click on `choice`.
    const auto choose = [&](const QString& choice) {
        std::vector<std::string> listed;
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr)
                return;
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator())
                    listed.push_back(action->text().toStdString() + (action->isChecked() ? " *" : ""));
            }
            for (QAction* action : menu->actions()) {
                if (action->text() == choice)
                    action->trigger();
            }
            menu->close();
        });
        // A place of the window itself, beside its controls.
        QTest::mouseClick(form->windowHandle(), Qt::RightButton, {}, QPoint(2, 2));
        return listed;
    };
    const std::vector<std::string> listed = choose(QStringLiteral("None"));
    ASSERT_GE(listed.size(), 3u);
    EXPECT_EQ(listed.front(), "Roller sensor");
    EXPECT_NE(std::find(listed.begin(), listed.end(), board.Port() + " *"), listed.end());
    // After the ports and "None": the windows, the Phone page's where it is built.
    std::vector<std::string> windows = {"Tape window"};
#ifdef REELWISE_HAS_PAGE
    windows.push_back("Phone page");
#endif
    ASSERT_GE(listed.size(), windows.size() + 2);
    EXPECT_EQ(std::vector<std::string>(listed.end() - static_cast<std::ptrdiff_t>(windows.size()), listed.end()), windows);
    EXPECT_EQ(listed[listed.size() - windows.size() - 1], "None");
    EXPECT_EQ(Caption(), "Reelwise");
    EXPECT_EQ(form->Sensor().port, "");
}

// The choice is kept in a section of its own, and found at the next start;
// a file without that section starts without a sensor, and is written
// without one.
TEST_F(SensorWindowTest, TheChoiceIsKeptInTheSettingsFile)
{
    PseudoTerminal board;
    Open();
    EXPECT_EQ(Caption(), "Reelwise");
    form->UseSensor(board.Port(), 9600);
    form->close();
    form.reset();
    EXPECT_NE(folder.Read("reelwise.ini").find("[Sensor]\r\nPort=" + board.Port() + "\r\nBaud=9600\r\n"),
              std::string::npos)
        << folder.Read("reelwise.ini");
    form = std::make_unique<TForm1>(folder.Path("reelwise.ini"));
    EXPECT_EQ(form->Sensor().port, board.Port());
    EXPECT_EQ(form->Sensor().baud, 9600);
    form->UseSensor({});
    form->close();
    form.reset();
    EXPECT_NE(folder.Read("reelwise.ini").find("[Sensor]\r\nPort=\r\n"), std::string::npos);
}

// A board with a reel sensor: the Tape window's remaining tape comes from
// the supply reel (a 7" reel's pack of 35 um tape wound on at 76.20 cm/s),
// saying so, and a reel that turns while the roller stands is a slip,
// which the figure holds across.
TEST_F(SensorWindowTest, TheTapeWindowShowsTheSupplyReel)
{
    PseudoTerminal board;
    Open();
    form->UseSensor(board.Port());
    ASSERT_TRUE(WaitForCaption("Reelwise - " + board.Port() + " (waiting for counts)")) << Caption();
    QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier);
    TapeWindow* tape = form->Tape();
    ASSERT_NE(tape, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tape));
    EXPECT_TRUE(QTest::qWaitFor([&] { return tape->slips->text() == QStringLiteral("no reel sensor"); }));

    const Counter roller;
    const int64_t length = 400000000;  // 400 m on a 60 mm hub: a radius of 78 mm
    SimulatedTape pack(roller, length, 76200, 0, false, 0);
    pack.SetPack({60000, 35, length, 0.3});
    std::string lines = "# board\r\n";
    const auto line = [&](double at, uint32_t turns) {
        lines += std::to_string(pack.CountAt(at)) + "," + std::to_string(SimulatedTape::Microseconds(at)) + "," +
                 std::to_string(turns) + "\r\n";
    };
    double before = 0;
    uint32_t turns = 1;
    for (; turns <= 150; ++turns) {
        const double at = pack.PulseSeconds(turns);
        line((before + at) / 2, turns - 1);
        line(at, turns);
        before = at;
    }
    ASSERT_TRUE(board.Send(lines));
    // The pack's pitch as the window gives it, within its uncertainty of 35 um.
    const auto pitchHolds = [&] {
        static const QRegularExpression pitch(QStringLiteral("\\(from the supply reel; its pack's pitch ([0-9.]+) um "
                                                             "\\+-([0-9.]+) um"));
        const QRegularExpressionMatch found = pitch.match(tape->remaining->text());
        return found.hasMatch() && std::abs(found.captured(1).toDouble() - 35) <= found.captured(2).toDouble();
    };
    EXPECT_TRUE(QTest::qWaitFor(pitchHolds, 30000)) << tape->remaining->text().toStdString();
    EXPECT_EQ(tape->slips->text(), QStringLiteral("none"));
    // The reel turns on, the roller stands.
    lines.clear();
    line(before, turns);
    ASSERT_TRUE(board.Send(lines));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return tape->slips->text() == QStringLiteral("1: the reel turned while the roller stood 1, a turn off the "
                                                     "pack's trend 0, the reel sensor silent 0");
    })) << tape->slips->text().toStdString();
    // The slip re-anchors the pack's fit: the figure stays.
    EXPECT_TRUE(pitchHolds()) << tape->remaining->text().toStdString();
    // Its reset forgets the slips, not the pack.
    ASSERT_TRUE(tape->resetSlips->isEnabled());
    QTest::mouseClick(tape->resetSlips, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return tape->slips->text() == QStringLiteral("none"); }));
    EXPECT_FALSE(tape->resetSlips->isEnabled());
    EXPECT_TRUE(pitchHolds()) << tape->remaining->text().toStdString();
}

}  // namespace
}  // namespace reelwise
