// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// reelwise-cli with a roller sensor: listen counting along with a board on
// a pseudo-terminal, and simulate playing a tape as a board would.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/Cli.h"
#include "testsupport/PseudoTerminal.h"
#include "testsupport/TempFolder.h"

namespace reelwise {
namespace {

struct Answer {
    int status;
    std::string out, err;
};

Answer Ask(const std::vector<std::string>& arguments, const std::string& input = {})
{
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = RunCli(arguments, in, out, err);
    return {status, out.str(), err.str()};
}

// The CSV rows without their arrival (the first cell, a time).
std::vector<std::string> RowsWithoutArrival(const std::string& csv)
{
    std::vector<std::string> rows;
    std::istringstream lines(csv);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        rows.push_back(line.substr(line.find(',') + 1));
    }
    return rows;
}

TEST(CliListen, ARowForEachCountAsTheWindowCountsIt)
{
    PseudoTerminal board;
    ASSERT_TRUE(board.Send("# board\n100\n101\njunk\n99\n-3\n"));  // waiting in the port for listen
    const Answer answer = Ask({"listen", board.Port(), "--rows", "4", "--csv", "--mode", "2"});
    EXPECT_EQ(answer.status, 0) << answer.err;
    EXPECT_EQ(RowsWithoutArrival(answer.out),
              (std::vector<std::string>{"count,events,metrage,raw_time,time", "100,0,0.000000,0.000,0.00.00.0",
                                        "101,1,0.005953,0.031,0.00.00.0", "99,460786,2743.194575,14399.972,3.59.59.9",
                                        "-3,460684,2742.587339,14396.784,3.59.56.7"}));
    EXPECT_EQ(answer.err, "4 counts read, 1 line skipped\n");
}

// A board that goes away ends listen with status 1 and why, after the rows
// it had; --wait waits for it instead. A port that is not there says so.
TEST(CliListen, APortThatGoesAwayOrIsNotThere)
{
    {
        PseudoTerminal board;
        ASSERT_TRUE(board.Send("5\n6\n"));
        std::thread unplug([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the board's run, then the cable pulled
            board.Unplug();
        });
        const Answer answer = Ask({"listen", board.Port(), "--csv"});
        unplug.join();
        EXPECT_EQ(answer.status, 1);
        EXPECT_EQ(RowsWithoutArrival(answer.out).size(), 3u);
        EXPECT_EQ(answer.err, "reelwise-cli: " + board.Port() + ": the port went away (unplugged?)\n2 counts read, 0 lines skipped\n");
    }
    const TempFolder folder;
    const Answer missing = Ask({"listen", folder.Path("ttyNONE")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err.rfind("reelwise-cli: " + folder.Path("ttyNONE") + ": no such port (is the board plugged in?)\n", 0), 0u)
        << missing.err;
    const Answer waited = Ask({"listen", folder.Path("ttyNONE"), "--wait", "--seconds", "1"});
    EXPECT_EQ(waited.status, 0);
    EXPECT_EQ(waited.out, "  arrival                 count       events         metrage      raw_time          time\n"
                          "0 counts read, 0 lines skipped\n");
}

// Ctrl+C ends listen cleanly, with its summary and status 0.
TEST(CliListen, CtrlCEndsWithTheSummary)
{
    PseudoTerminal board;
    ASSERT_TRUE(board.Send("1\n2\n"));
    std::thread interrupt([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the user's moment
        ::raise(SIGINT);
    });
    const Answer answer = Ask({"listen", board.Port()});
    interrupt.join();
    EXPECT_EQ(answer.status, 0);
    EXPECT_NE(answer.out.find("2 counts read, 0 lines skipped\n"), std::string::npos) << answer.out;
}

// simulate plays a tape as a board sends it, and listen reads it back: from
// standard input, and through a pseudo-terminal of simulate's own.
TEST(CliSimulate, ATapeAsABoardSendsIt)
{
    // 2 s at 38.10 cm/s are 762000 um, 127 events of the 37.9 mm roller.
    const Answer forward = Ask({"simulate", "--seconds", "2", "--speed", "38.10", "--fast"});
    EXPECT_EQ(forward.status, 0) << forward.err;
    EXPECT_EQ(forward.out.substr(0, 6), "0\r\n1\r\n");
    EXPECT_EQ(forward.out.substr(forward.out.size() - 5), "127\r\n");
    EXPECT_EQ(std::count(forward.out.begin(), forward.out.end(), '\n'), 128);
    // 11907 um are 2 events (11906 um would be 1: the inverse truncates).
    const Answer back = Ask({"simulate", "--metres", "0.011907", "--back", "--start", "100", "--fast"});
    EXPECT_EQ(back.out, "100\r\n99\r\n98\r\n");
    const Answer listened = Ask({"listen", "-", "--csv"}, forward.out);
    EXPECT_EQ(listened.status, 0);
    EXPECT_EQ(RowsWithoutArrival(listened.out).back(), "127,127,0.756068,3.969, 0.00.04");
    EXPECT_EQ(listened.err, "128 counts read, 0 lines skipped\n");

    const TempFolder folder;
    const std::string link = folder.Path("reelwise-sensor");
    Answer played;
    std::thread simulator([&] { played = Ask({"simulate", "--seconds", "1", "--rate", "20", "--pty", link}); });
    Answer heard;
    for (int tries = 0; tries < 300 && !std::filesystem::exists(link); ++tries)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));  // until simulate has made its port
    heard = Ask({"listen", link, "--rows", "5", "--csv"});
    simulator.join();
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(heard.status, 0) << heard.err;
    EXPECT_EQ(RowsWithoutArrival(heard.out).size(), 6u);
}

}  // namespace
}  // namespace reelwise
