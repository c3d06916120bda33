// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// A board on a serial port, stood for by a pseudo-terminal pair: its lines
// read as they come, the port that goes away and comes back, and the ports
// that cannot be opened, each with its reason.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "sensor/DeckLink.h"
#include "sensor/SensorSession.h"
#include "sensor/SerialPort.h"
#include "testsupport/PseudoTerminal.h"
#include "testsupport/TempFolder.h"

namespace reelwise {
namespace {

using State = SensorSession::State;
using namespace std::chrono_literals;

// Polls until `done` holds, collecting the rounds, with a generous deadline.
bool PollUntil(SensorSession& session, SensorSession::Round& all, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!done() && std::chrono::steady_clock::now() < deadline) {
        SensorSession::Round round;
        session.Poll(50ms, round);
        all.counts.insert(all.counts.end(), round.counts.begin(), round.counts.end());
        all.skipped += round.skipped;
        all.reconnected = all.reconnected || round.reconnected;
        all.answers.insert(all.answers.end(), round.answers.begin(), round.answers.end());
    }
    return done();
}

TEST(SerialPort, TheBoardsLinesAreReadAsTheyCome)
{
    PseudoTerminal board;
    ASSERT_FALSE(board.Port().empty());
    SensorSession session(board.Port());
    SensorSession::Round all;
    ASSERT_TRUE(PollUntil(session, all, [&] { return session.CurrentState() == State::Waiting; })) << session.Reason();
    EXPECT_TRUE(all.reconnected);
    // A line of 1 MiB takes longer than the terminal holds: written as the
    // port is read.
    bool sent = false;
    std::thread writer([&] {
        sent = board.Send("# quadrature board\r\n1\r\n2\nno count\n" + std::string(1 << 20, '7') + "\n-3\r\n");
    });
    const bool read = PollUntil(session, all, [&] { return all.counts.size() == 3 && all.skipped == 2; });
    writer.join();
    EXPECT_TRUE(sent);
    ASSERT_TRUE(read);
    EXPECT_EQ(all.counts, (std::vector<SensorCount>{{1, true}, {2, false}, {-3, false}}));
    EXPECT_EQ(session.CurrentState(), State::Counting);
}

// The deck's link drives the board through the session: its commands
// written to the port reach the board as sent, and the board's answer comes
// back among its counts to the link. Nothing is written before the port is open.
TEST(SerialPort, TheDecksCommandsGoToTheBoardAndItsAnswersComeBack)
{
    PseudoTerminal board;
    ASSERT_FALSE(board.Port().empty());
    SensorSession session(board.Port());
    EXPECT_FALSE(session.Send("!0,stop*25\n"));
    SensorSession::Round all;
    ASSERT_TRUE(PollUntil(session, all, [&] { return session.CurrentState() == State::Waiting; })) << session.Reason();

    DeckLink link;
    ASSERT_TRUE(link.Press(DeckKey::WindForward, 0.08, 0));
    ASSERT_TRUE(session.Send(link.Due(0)));
    const auto wholeLine = [](const std::string& text) { return text.find('\n') != std::string::npos; };
    EXPECT_EQ(board.ReceiveUntil(wholeLine), "!0,fwd,80*6C\n");
    ASSERT_TRUE(board.Send("\n10\n!ok,0*39\n11\n"));
    ASSERT_TRUE(PollUntil(session, all, [&] { return all.counts.size() == 2; }));
    EXPECT_EQ(all.answers, (std::vector<BoardAnswer>{{BoardAnswer::Kind::Ok, 0, {}}}));
    EXPECT_EQ(all.skipped, 0);
    for (const BoardAnswer& answer : all.answers)
        link.Take(answer, 0.01);
    EXPECT_FALSE(link.Busy());
    // The port closing: stop and free reach the board.
    ASSERT_TRUE(session.Send(link.Farewell()));
    EXPECT_EQ(board.ReceiveUntil([](const std::string& text) { return text.size() >= 22; }),
              "!1,stop*24\n!2,free*2B\n");
    // A board gone: the write says so, and the session opens the port
    // again as it does for a read that finds it gone.
    board.Unplug();
    EXPECT_FALSE(session.Send("!3,beat*2C\n"));
    EXPECT_EQ(session.CurrentState(), State::Unplugged);
    EXPECT_EQ(session.Fault(), SerialPort::Fault::Gone);
}

// What waited in the port from before it was opened is old: thrown away,
// with whatever comes up to the first line end after the open (the rest of
// a line begun before). A board's start note (an Uno restarts when the
// port is opened) makes its next count a new reference.
TEST(SerialPort, OldBytesAndTheBoardsStartMakeNoJump)
{
    PseudoTerminal board;
    ASSERT_TRUE(board.Send("123"));  // "12346" of a board, cut: "46" waits
    ASSERT_TRUE(board.Send("46\n"));
    SensorSession session(board.Port());
    SensorSession::Round all;
    ASSERT_TRUE(PollUntil(session, all, [&] { return session.CurrentState() == State::Waiting; })) << session.Reason();
    ASSERT_TRUE(board.Send("47\n12348\n12349\n# alive\n12350\n# reelwise quadrature counter 1.0\n0\n1\n"));
    ASSERT_TRUE(PollUntil(session, all, [&] { return all.counts.size() == 5; }));
    EXPECT_EQ(all.counts, (std::vector<SensorCount>{{12348, true}, {12349, false}, {12350, false}, {0, true}, {1, false}}));
}

// The open's exclusive hold ends with it: a port whose other end stays (a
// pseudo-terminal) opens again for an ordinary user, while a port that is
// open is still busy for them. Root is exempt from the hold, so the user
// is another: nobody, in a child of its own.
TEST(SerialPort, AnOrdinaryUserOpensAPortAgain)
{
    PseudoTerminal board;
    ASSERT_EQ(::chmod(board.Port().c_str(), 0666), 0);
    // The fault another user meets opening the port: None when it opens.
    const auto asAnotherUser = [&] {
        const pid_t child = ::fork();
        if (child == 0) {
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(100);
            SerialPort port;
            const bool opened = port.Open(board.Port());
            ::_exit(opened ? 0 : static_cast<int>(port.LastFault()));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    {
        SerialPort mine;
        ASSERT_TRUE(mine.Open(board.Port())) << mine.Reason();
        const int busy = asAnotherUser();
        if (busy == 100)
            GTEST_SKIP() << "cannot become the user nobody here";
        EXPECT_EQ(busy, static_cast<int>(SerialPort::Fault::Busy));
    }
    EXPECT_EQ(asAnotherUser(), static_cast<int>(SerialPort::Fault::None));
}

// Unplugged and plugged in again, under the name the system gives the
// board (a link, as /dev/serial/by-id/ has them): the port is opened again,
// and its counts begin a new connection.
TEST(SerialPort, APortThatGoesAwayIsOpenedAgainWhenItComesBack)
{
    const TempFolder folder;
    const std::string name = folder.Path("usb-Reelwise_Sensor-if00");
    auto board = std::make_unique<PseudoTerminal>();
    std::filesystem::create_symlink(board->Port(), name);
    SensorSession session(name);
    SensorSession::Round all;
    ASSERT_TRUE(PollUntil(session, all, [&] { return session.CurrentState() == State::Waiting; })) << session.Reason();
    ASSERT_TRUE(board->Send("\n10\n11\n"));
    ASSERT_TRUE(PollUntil(session, all, [&] { return all.counts.size() == 2; }));

    board.reset();
    std::filesystem::remove(name);
    ASSERT_TRUE(PollUntil(session, all, [&] { return session.CurrentState() == State::Unplugged; }));
    EXPECT_EQ(session.Fault(), SerialPort::Fault::Gone);

    board = std::make_unique<PseudoTerminal>();
    std::filesystem::create_symlink(board->Port(), name);
    all = {};
    ASSERT_TRUE(PollUntil(session, all, [&] { return session.CurrentState() == State::Waiting; })) << session.Reason();
    EXPECT_TRUE(all.reconnected);
    ASSERT_TRUE(board->Send("500\n501\n"));  // the first line after an open is not taken
    ASSERT_TRUE(PollUntil(session, all, [&] { return all.counts.size() == 1; }));
    EXPECT_EQ(all.counts, (std::vector<SensorCount>{{501, true}}));
}

TEST(SerialPort, APortThatCannotBeOpenedSaysWhy)
{
    const TempFolder folder;
    folder.Write("file", "1\n");
    PseudoTerminal board;
    SerialPort holder;
    ASSERT_TRUE(holder.Open(board.Port())) << holder.Reason();
    const struct {
        std::string name;
        SerialPort::Fault fault;
        std::string reason;
    } cases[] = {
        {folder.Path("ttyNONE"), SerialPort::Fault::NotFound, "no such port (is the board plugged in?)"},
        {board.Port(), SerialPort::Fault::Busy, "the port is in use by another program"},
        {folder.Path("file"), SerialPort::Fault::NotAPort, "not a serial port"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SerialPort port;
        EXPECT_FALSE(port.Open(c.name));
        EXPECT_EQ(port.LastFault(), c.fault);
        EXPECT_EQ(port.Reason(), c.reason);
        SensorSession session(c.name);
        SensorSession::Round round;
        session.Poll(10ms, round);
        EXPECT_EQ(session.CurrentState(), State::Failed);
        EXPECT_EQ(session.Reason(), c.reason);
    }
    SerialPort odd;
    EXPECT_FALSE(odd.Open(board.Port(), 12345));
    EXPECT_EQ(odd.LastFault(), SerialPort::Fault::BadBaud);
}

}  // namespace
}  // namespace reelwise
