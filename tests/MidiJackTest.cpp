// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The window's MIDI ports on a real JACK server (tests/midi-jack-test.sh
// starts one on its dummy driver), with a simulated deck behind its board:
// a DAW's play starts the deck, the time code that comes out reads back as
// the tape's time plus the offset; its stop stops the deck, told by a full
// frame; its locate winds the deck to the place of the time code named.
// A DAW that connects while the tape stands hears where it stands; the
// Tape window's MIDI section shows its commands as they come, and the
// device id and the port chosen there reach the open ports.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>

#include <RtMidi.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "counter/Counter.h"
#include "midi/MachineControl.h"
#include "midi/TimeCode.h"
#include "testsupport/DeckOnPort.h"
#include "testsupport/Form1Fixture.h"
#include "window/DeckDriving.h"
#include "window/MidiLink.h"
#include "window/MidiPanel.h"
#include "window/TapeWindow.h"

namespace reelwise {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int Generous = 60000;  // ms: a wait for the deck or the server, however slow the machine
constexpr int Unanswered = 2000;  // ms: a command no answer came to is sent again
constexpr double Offset = 3600;  // s: the counter's zero is 01:00:00:00
constexpr double SpeedUm = 190500;  // um/s: the counter's 19.05 cm/s
constexpr uint32_t Roller = 37900;  // um: the counter's roller and the simulated deck's

// A DAW on the same JACK server: it reads the program's time code, every
// quarter frame decoded as it comes with the tape's true time then, and
// sends machine control to the program.
class Daw {
public:
    explicit Daw(DeckOnPort& deck) : deck_(deck)
    {
        in_ = std::make_unique<RtMidiIn>(RtMidi::UNIX_JACK, "daw");
        in_->ignoreTypes(false, false, true);  // SysEx and time code both
        in_->setCallback(&Daw::Arrived, this);
        out_ = std::make_unique<RtMidiOut>(RtMidi::UNIX_JACK, "daw");
    }
    ~Daw() { in_->cancelCallback(); }
    Daw(const Daw&) = delete;
    Daw& operator=(const Daw&) = delete;

    // Connected to the program's ports (found by their names).
    bool Connect()
    {
        const auto find = [](auto& port, const std::string& name) -> std::optional<unsigned int> {
            for (unsigned int i = 0; i < port.getPortCount(); ++i) {
                if (port.getPortName(i).find(name) != std::string::npos)
                    return i;
            }
            return std::nullopt;
        };
        const std::optional<unsigned int> timeCode = find(*in_, MidiLink::OutPortName);
        const std::optional<unsigned int> control = find(*out_, MidiLink::InPortName);
        if (!timeCode || !control)
            return false;
        in_->openPort(*timeCode, "time code in");
        out_->openPort(*control, "machine control out");
        return true;
    }

    // Both ports let go of, as before the program's ports are opened anew.
    void Disconnect()
    {
        in_->closePort();
        out_->closePort();
    }

    void Send(const midi::MachineCommand& command, uint8_t device = midi::AllDevicesId)
    {
        const midi::Message message = midi::MachineControlMessage(command, device);
        out_->sendMessage(message.data(), message.size());
    }

    struct Cycle {
        midi::TimeCode code;
        double truth;  // s: the tape's true time + the offset, as its piece 7 came
    };
    std::vector<Cycle> Cycles()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return cycles_;
    }
    std::vector<midi::TimeCode> FullFrames()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return fullFrames_;
    }

private:
    static void Arrived(double, std::vector<unsigned char>* message, void* self)
    {
        auto* daw = static_cast<Daw*>(self);
        // The tape's time as the counter has it: its true roller count.
        const double truth =
            static_cast<double>(MetrageOfEvents(daw->deck_.Truth().rollerCount, Roller)) / SpeedUm + Offset;
        const std::lock_guard<std::mutex> lock(daw->mutex_);
        if (message->size() == 2 && (*message)[0] == 0xF1) {
            if (const std::optional<midi::TimeCode> code = daw->reader_.Take((*message)[1]))
                daw->cycles_.push_back({*code, truth});
        } else if (const std::optional<midi::TimeCode> code = midi::ReadFullFrame(message->data(), message->size())) {
            daw->fullFrames_.push_back(*code);
        }
    }

    DeckOnPort& deck_;
    std::unique_ptr<RtMidiIn> in_;
    std::unique_ptr<RtMidiOut> out_;
    std::mutex mutex_;
    midi::QuarterFrameReader reader_;  // guarded by mutex_
    std::vector<Cycle> cycles_;        // guarded by mutex_
    std::vector<midi::TimeCode> fullFrames_;  // guarded by mutex_
};

class MidiJackTest : public Form1Fixture {
protected:
    void OpenOnDeckWithMidi()
    {
        Open("Events=0\r\n[Tape]\r\nPosition=0\r\nZero=0\r\n[Sensor]\r\nPort=" + deck.Port() +
             "\r\n[Midi]\r\nEnabled=1\r\nRate=25\r\nOffsetSeconds=3600\r\n");
        ASSERT_TRUE(QTest::qWaitFor([&] { return form->windowTitle().toStdString() == "Reelwise - " + deck.Port(); },
                                    Generous));
        ASSERT_EQ(form->MidiState(), "Time code out and machine control in on JACK.");
        ASSERT_NE(form->MidiPorts(), nullptr);
    }

    // A DAW's command sent until the window takes it: one sent before the
    // board's first count is refused, as a button's order is; one sent as
    // the DAW's port was just connected may be lost (JACK joins the ports
    // at a later cycle), and is sent again when no answer came in 2 s.
    bool Order(Daw& daw, const midi::MachineCommand& command)
    {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(Generous);
        while (Clock::now() < deadline) {
            bool answered = false;
            bool taken = false;
            const QMetaObject::Connection connection =
                QObject::connect(form->MidiPorts(), &MidiLink::Commanded, [&](const QString&, bool yes) {
                    answered = true;
                    taken = yes;
                });
            daw.Send(command);
            const bool heard = QTest::qWaitFor([&] { return answered; }, Unanswered);
            QObject::disconnect(connection);
            if (heard && taken)
                return true;
        }
        return false;
    }

    bool WaitForStanding()
    {
        return QTest::qWaitFor([&] { return !form->Driving().Driving() && deck.Truth().standing; }, Generous);
    }

    DeckOnPort deck;
};

double CodeSeconds(const midi::TimeCode& code)
{
    return *midi::SecondsOfCode(code);
}

TEST_F(MidiJackTest, TimeCodeFollowsTheTapeAndMachineControlDrivesTheDeck)
{
    if (std::getenv("JACK_DEFAULT_SERVER") == nullptr)
        GTEST_SKIP() << "no JACK server of the test's own: run through tests/midi-jack-test.sh";
    OpenOnDeckWithMidi();
    Daw daw(deck);
    ASSERT_TRUE(daw.Connect());
    // Play: the deck plays, and 3 s of time code come (75 cycles at 25).
    ASSERT_TRUE(Order(daw, {midi::MachineCommand::Kind::Play, {}})) << form->Driving().Line();
    ASSERT_TRUE(QTest::qWaitFor([&] { return deck.Truth().atPlaySpeed; }, Generous)) << form->Driving().Line();
    ASSERT_TRUE(QTest::qWaitFor([&] { return daw.Cycles().size() >= 75; }, Generous)) << daw.Cycles().size();
    const std::vector<Daw::Cycle> cycles = daw.Cycles();
    // Each cycle's code is the tape's time at its piece 0, 1.75 frames
    // before its piece 7 came: within the count's step (31 ms), the ports'
    // latency and a frame's rounding; most go two frames on from the last.
    // A cycle read late because the machine was busy (the reader's clock
    // is the test's, not the port's) may miss by more: a few such are
    // allowed, a code that drifts or lags misses on nearly every cycle.
    constexpr double Frame = 0.04;
    std::vector<double> misses;  // s
    int twoFrameSteps = 0;
    int farMisses = 0;
    for (size_t i = 0; i < cycles.size(); ++i) {
        const double error = CodeSeconds(cycles[i].code) - (cycles[i].truth - 1.75 * Frame);
        misses.push_back(std::fabs(error));
        if (std::fabs(error) >= 3 * Frame)
            ++farMisses;
        if (i > 0 && CodeSeconds(cycles[i].code) - CodeSeconds(cycles[i - 1].code) > 1.5 * Frame &&
            CodeSeconds(cycles[i].code) - CodeSeconds(cycles[i - 1].code) < 2.5 * Frame)
            ++twoFrameSteps;
    }
    std::sort(misses.begin(), misses.end());
    EXPECT_LT(misses[misses.size() / 2], Frame) << "the median error";
    EXPECT_LE(farMisses, static_cast<int>(cycles.size()) / 20) << "cycles 3 frames or more off; the worst "
                                                                << misses.back() << " s";
    EXPECT_GE(twoFrameSteps, static_cast<int>(cycles.size()) * 8 / 10);

    // Stop: the deck stands, and a full frame says where.
    const size_t told = daw.FullFrames().size();
    ASSERT_TRUE(Order(daw, {midi::MachineCommand::Kind::Stop, {}}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return deck.Truth().standing && daw.FullFrames().size() > told; }, Generous));
    // Where the tape stopped, within the meter's word that it stopped
    // playing (a tenth of a second or so) and the ramp down.
    EXPECT_NEAR(CodeSeconds(daw.FullFrames()[told]), CodeSeconds(daw.Cycles().back().code), 1.0);

    // Locate 01:00:10:00: the deck winds to the place 10 s of play from
    // the counter's zero, 320 events of a 37.9 mm roller at 19.05 cm/s.
    ASSERT_TRUE(Order(daw, {midi::MachineCommand::Kind::Locate, {1, 0, 10, 0, midi::FrameRate::Fps25}}))
        << form->Driving().Line();
    ASSERT_TRUE(WaitForStanding());
    const int64_t target = std::llround(10 * SpeedUm / EventLength(Roller));
    EXPECT_EQ(target, 320);
    EXPECT_LE(std::llabs(deck.Truth().rollerCount - target), 1) << deck.Truth().rollerCount;
    // At rest there, the last full frame tells 01:00:10:00 within an event.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::fabs(CodeSeconds(daw.FullFrames().back()) - (Offset + 10)) < 0.05; }, Generous))
        << CodeSeconds(daw.FullFrames().back());
}

// The window with no board, its MIDI on device id 5: a DAW connected after
// the ports opened hears where the standing tape is (the full frame told
// again every second); each command it sends shows in the Tape window's
// MIDI section, taken or refused with why; a device id typed there and a
// port picked from the system's list reach the ports opened anew.
TEST_F(MidiJackTest, TheTapeWindowShowsTheDawsCommandsAndItsFieldsReachThePorts)
{
    if (std::getenv("JACK_DEFAULT_SERVER") == nullptr)
        GTEST_SKIP() << "no JACK server of the test's own: run through tests/midi-jack-test.sh";
    Open("Events=0\r\n[Midi]\r\nEnabled=1\r\nRate=25\r\nOffsetSeconds=3600\r\nDeviceId=5\r\n");
    ASSERT_EQ(form->MidiState(), "Time code out and machine control in on JACK.");
    QTest::keyClick(form.get(), Qt::Key_T, Qt::ControlModifier);
    ASSERT_NE(form->Tape(), nullptr);
    auto* const panel = form->Tape()->findChild<MidiPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->deviceId->value(), 5);
    EXPECT_FALSE(panel->command->isVisible());

    // The tape stands at the counter's zero, the ports long open.
    Daw daw(deck);
    ASSERT_TRUE(daw.Connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !daw.FullFrames().empty(); }, Generous));
    EXPECT_EQ(daw.FullFrames().back(), (midi::TimeCode{1, 0, 0, 0, midi::FrameRate::Fps25}));

    // Each command sent until its line shows (one sent as the DAW's port
    // was just connected may be lost).
    const auto shows = [&](const midi::MachineCommand& command, uint8_t device, const QString& start) {
        const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(Generous);
        while (Clock::now() < deadline) {
            daw.Send(command, device);
            if (QTest::qWaitFor([&] { return panel->command->text().startsWith(start); }, Unanswered))
                return panel->command->isVisible() && panel->command->text().toStdString() == form->MidiCommand();
        }
        return false;
    };
    using Kind = midi::MachineCommand::Kind;
    // A stop with no board to stop the deck with is said as refused, as
    // the window's own Stop says it.
    EXPECT_TRUE(shows({Kind::Stop, {}}, midi::AllDevicesId,
                      QStringLiteral("MMC: stop refused. No board to stop the deck with:")));
    EXPECT_TRUE(shows({Kind::Play, {}}, 5, QStringLiteral("MMC: play refused. No board to drive the deck:")));
    EXPECT_TRUE(shows({Kind::Locate, {1, 0, 5, 12, midi::FrameRate::Fps25}}, midi::AllDevicesId,
                      QStringLiteral("MMC: locate 01:00:05:12 refused. No board to drive the deck:")));
    EXPECT_TRUE(shows({Kind::Rewind, {}}, 0x11,
                      QStringLiteral("MMC: rewind refused. Sent to device 17; this deck answers to 5 and to every "
                                     "device's (127).")));

    // Device id 17, typed: the ports open anew on it.
    panel->deviceId->setFocus();
    QLineEdit* const deviceText = panel->deviceId->findChild<QLineEdit*>();
    ASSERT_NE(deviceText, nullptr);
    QTest::keyClick(deviceText, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(deviceText, QStringLiteral("17"));
    QTest::keyClick(deviceText, Qt::Key_Return);
    ASSERT_NE(form->MidiPorts(), nullptr) << form->MidiState();
    EXPECT_EQ(form->MidiPorts()->Options().deviceId, 17);
    daw.Disconnect();
    ASSERT_TRUE(daw.Connect());
    EXPECT_TRUE(shows({Kind::Stop, {}}, 0x11, QStringLiteral("MMC: stop refused. No board to stop the deck with:")));

    // The output port's list: the DAW's input, not the program's own.
    panel->outPort->showPopup();
    QString dawPort;
    for (int i = 0; i < panel->outPort->count(); ++i) {
        const QString name = panel->outPort->itemText(i);
        EXPECT_FALSE(name.startsWith(QString::fromLatin1(MidiLink::ClientName))) << name.toStdString();
        if (name.contains(QStringLiteral("time code in")))
            dawPort = name;
    }
    panel->outPort->hidePopup();
    ASSERT_FALSE(dawPort.isEmpty());
    // Named as the time code's port: the program connects to the DAW
    // itself, and the DAW hears the standing tape there.
    panel->outPort->lineEdit()->setFocus();
    QTest::keyClick(panel->outPort->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(panel->outPort->lineEdit(), dawPort);
    QTest::keyClick(panel->outPort->lineEdit(), Qt::Key_Return);
    ASSERT_NE(form->MidiPorts(), nullptr) << form->MidiState();
    EXPECT_EQ(form->MidiPorts()->Options().outPort, dawPort.toStdString());
    EXPECT_EQ(panel->state->text(), QStringLiteral("Time code out and machine control in on JACK."));
    const size_t told = daw.FullFrames().size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return daw.FullFrames().size() > told; }, Generous));
}

// A port named in the settings that is not there: the ports stay closed
// and the line says so, with the ports there are for the user to name one
// (a DAW's own input among them).
TEST_F(MidiJackTest, APortNamedThatIsNotThereIsSaidWithThePortsThereAre)
{
    if (std::getenv("JACK_DEFAULT_SERVER") == nullptr)
        GTEST_SKIP() << "no JACK server of the test's own: run through tests/midi-jack-test.sh";
    RtMidiIn daw(RtMidi::UNIX_JACK, "daw");
    daw.openVirtualPort("tape in");
    Open("Events=0\r\n\r\n[Midi]\r\nEnabled=1\r\nOutPort=Nowhere\r\n");
    const std::string line = form->MidiState();
    EXPECT_EQ(line.rfind("No MIDI output port is named Nowhere; present: ", 0), 0u) << line;
    EXPECT_NE(line.find("daw:tape in"), std::string::npos) << line;
    EXPECT_EQ(form->MidiPorts(), nullptr);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace reelwise
