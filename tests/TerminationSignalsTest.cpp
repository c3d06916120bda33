// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Close requests from the system: what the caller asked of each signal is
// kept, and a request that comes before the window can take it waits.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>

#include <signal.h>

#include <filesystem>
#include <stdexcept>

#include "app/TerminationSignals.h"

namespace reelwise {
namespace {

// A handler of the test's own, standing for whatever the caller had.
extern "C" void CallersHandler(int) {}

using Handler = void (*)(int);

Handler HandlerOf(int number)
{
    struct sigaction action {};
    ::sigaction(number, nullptr, &action);
    return action.sa_handler;
}

void SetHandler(int number, Handler handler)
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    ::sigaction(number, &action, nullptr);
}

// Waits for the close requests that the event loop delivers.
bool WaitForCloses(const int& closes, int expected)
{
    return QTest::qWaitFor([&] { return closes == expected; }, 10000);
}

// `nohup reelwise` ignores SIGHUP, a script's `reelwise &` SIGINT: both
// stay ignored, and the end puts back each handling as it was found.
TEST(TerminationSignals, AnIgnoredSignalStaysIgnoredAndTheEndPutsBackWhatWasThere)
{
    SetHandler(SIGHUP, SIG_IGN);
    SetHandler(SIGINT, CallersHandler);
    int closes = 0;
    {
        TerminationSignals termination;
        termination.SetClose([&] { ++closes; });
        EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
        EXPECT_NE(HandlerOf(SIGINT), CallersHandler);  // ours while the window lives
        ::raise(SIGHUP);
        ::raise(SIGTERM);
        EXPECT_TRUE(WaitForCloses(closes, 1));
        QCoreApplication::processEvents();
        EXPECT_EQ(closes, 1);  // SIGTERM's, and none for SIGHUP
    }
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    EXPECT_EQ(HandlerOf(SIGINT), CallersHandler);
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
    SetHandler(SIGHUP, SIG_DFL);
    SetHandler(SIGINT, SIG_DFL);
}

// A signal while the start-up's error box waits: the close comes once the
// window is there to take it.
TEST(TerminationSignals, ARequestBeforeTheWindowIsThereClosesItOnceItIs)
{
    int closes = 0;
    TerminationSignals termination;
    ::raise(SIGTERM);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(closes, 0);
    termination.SetClose([&] { ++closes; });
    EXPECT_TRUE(WaitForCloses(closes, 1));

    // The window gone again: a request waits for the next one.
    termination.SetClose({});
    ::raise(SIGINT);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(closes, 1);
}

size_t OpenDescriptors()
{
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

// A process has one handling of each signal: a second instance beside the
// first is refused, and the end of one closes its pipe, so that the next
// one starts afresh.
TEST(TerminationSignals, OneAtATimeAndItsPipeClosedAtTheEnd)
{
    const size_t before = OpenDescriptors();
    for (int round = 0; round < 3; ++round) {
        int closes = 0;
        TerminationSignals termination;
        EXPECT_THROW(TerminationSignals(), std::logic_error);
        termination.SetClose([&] { ++closes; });
        ::raise(SIGTERM);
        EXPECT_TRUE(WaitForCloses(closes, 1));
    }
    EXPECT_EQ(OpenDescriptors(), before);
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
}

}  // namespace
}  // namespace reelwise
