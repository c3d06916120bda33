// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// reelwise-cli and the tape: listen's speed meter against a tape that
// simulate runs off its speed, and calibrate from a log of listen. In the
// process, on every platform: simulate's lines are listen's input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "testsupport/TempFolder.h"

namespace reelwise {
namespace {

struct Answer {
    int status;
    std::string out, err;
};

Answer Ask(const std::vector<std::string>& arguments, const std::string& input = "")
{
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = RunCli(arguments, in, out, err);
    return {status, out.str(), err.str()};
}

// The cells of a CSV answer's last row.
std::vector<std::string> LastRowCells(const std::string& csv)
{
    const size_t end = csv.rfind("\r\n");
    const size_t begin = csv.rfind("\r\n", end - 1);
    std::istringstream row(csv.substr(begin == std::string::npos ? 0 : begin + 2, end - begin - 2));
    std::vector<std::string> cells;
    for (std::string cell; std::getline(row, cell, ',');)
        cells.push_back(cell);
    if (!csv.empty() && csv[end - 1] == ',')
        cells.emplace_back();
    return cells;
}

// A deck 0.5 % fast and one 1 % slow, at each speed, measured over a minute
// by the board's own times: the deviation read lies within the
// uncertainty stated beside it, and the tape reads as playing.
TEST(CliTape, ListenReadsASimulatedDriftWithinItsUncertainty)
{
    for (const char* speed : {"9.525", "19.05", "38.10"}) {
        for (const char* drift : {"+0.5", "-1.0"}) {
            SCOPED_TRACE(std::string(speed) + " cm/s " + drift + " %");
            const Answer tape = Ask({"simulate", "--seconds", "65", "--fast", "--timestamps", "--speed", speed,
                                     "--drift", drift});
            ASSERT_EQ(tape.status, 0) << tape.err;
            const Answer heard = Ask({"listen", "-", "--csv", "--speed", speed, "--window", "60"}, tape.out);
            ASSERT_EQ(heard.status, 0) << heard.err;
            const std::vector<std::string> cells = LastRowCells(heard.out);
            ASSERT_EQ(cells.size(), 10u) << heard.out.substr(heard.out.size() - 200);
            EXPECT_EQ(cells[9], "playing");
            const double deviation = std::stod(cells[7]), uncertainty = std::stod(cells[8]);
            EXPECT_LE(std::abs(deviation - std::stod(drift)), uncertainty);
            EXPECT_LT(uncertainty, 0.15);
        }
    }
}

// 100 m run on a 37.9 mm roller, logged by listen while the counter
// believed 40 mm: the log gives back 37.9 mm to what the count resolves,
// one event in 16797 (2.3 um).
TEST(CliTape, CalibrateFindsTheRollerFromALogOfListen)
{
    const Answer tape = Ask({"simulate", "--metres", "100", "--fast"});
    const Answer log = Ask({"listen", "-", "--csv", "--diameter", "40"}, tape.out);
    ASSERT_EQ(log.status, 0) << log.err;
    const Answer whole = Ask({"calibrate", "--log", "-", "--metres", "100", "--csv"}, log.out);
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::vector<std::string> cells = LastRowCells(whole.out);
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0], "16797");
    EXPECT_NEAR(std::stod(cells[1]), 37.9, 0.0023 + 0.001);
    // A run between two counts of the log: 1000 events over 5.9 m.
    const Answer part = Ask({"calibrate", "--log", "-", "--from-count", "100", "--to-count", "1100", "--metres",
                             "5.9", "--csv"},
                            log.out);
    EXPECT_EQ(part.out, "events,diameter,metrage,difference_um\r\n1000,37.561,5.900044,44\r\n") << part.err;
}

// A supply reel's pack wound off by simulate and measured by listen: a 7"
// reel's 567.7 m of 35 um tape on its 60 mm hub, 300 s at 76.20 cm/s
// (228.6 m) on and back; the tape that remains in listen's summary, and a
// slip of the roller counted.
TEST(CliTape, ListenMeasuresTheSupplyReelThatSimulateWinds)
{
    const struct {
        std::vector<std::string> options;
        std::string remains, slips;
    } cases[] = {
        {{}, "the tape that remains: +339 m +-", "slips: none\n"},
        {{"--back"}, "the tape that remains: +796 m +-", "slips: none\n"},
        {{"--slip-at", "100"}, "the tape that remains: +339 m +-",
         "slips: 1: the reel turned while the roller stood 0, a turn off the pack's trend 1, the reel sensor "
         "silent 0\n"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> simulate = {"simulate", "--fast", "--thickness", "35", "--seconds", "300",
                                             "--speed", "76.2"};
        simulate.insert(simulate.end(), c.options.begin(), c.options.end());
        const Answer tape = Ask(simulate);
        ASSERT_EQ(tape.status, 0) << tape.err;
        const Answer heard = Ask({"listen", "-", "--csv", "--speed", "76.2", "--hub", "60"}, tape.out);
        SCOPED_TRACE(heard.err);
        EXPECT_EQ(heard.status, 0);
        EXPECT_NE(heard.err.find(c.remains), std::string::npos);
        // The pack's pitch within its uncertainty of the tape's 35 um.
        std::smatch pitch;
        ASSERT_TRUE(std::regex_search(heard.err, pitch,
                                      std::regex(" at the selected speed \\(from the supply reel; its pack's pitch "
                                                 "([0-9.]+) um \\+-([0-9.]+) um, tape and air\\)\n")));
        EXPECT_LE(std::abs(std::stod(pitch[1]) - 35), std::stod(pitch[2]));
        EXPECT_NE(heard.err.find(c.slips), std::string::npos);
    }
    // A board with no reel sensor: no word of one.
    const Answer plain = Ask({"listen", "-", "--csv"}, Ask({"simulate", "--fast", "--seconds", "5"}).out);
    EXPECT_EQ(plain.err.find("remains"), std::string::npos);
}

// A deck played through a user's actions: 20 s of play at 19.05 cm/s on
// the 37.9 mm roller (its 0.3 s start and 0.1 s stop cost 0.1 s: 19.9 s of
// tape, 3.79 m, 636.8 events), a stop, a second's wind back, and play on.
// The count rises to that, falls and rises again; listen takes every line;
// a script from a file is the same deck.
TEST(CliTape, SimulatePlaysAUsersActions)
{
    const Answer tape = Ask({"simulate", "--fast", "--timestamps", "--do", "play 20, stop, back 1, play 10"});
    ASSERT_EQ(tape.status, 0) << tape.err;
    std::vector<int64_t> counts;
    std::istringstream lines(tape.out);
    for (std::string line; std::getline(lines, line);)
        counts.push_back(std::stoll(line.substr(0, line.find(','))));
    ASSERT_GT(counts.size(), 100u);
    const auto top = std::max_element(counts.begin(), counts.end());
    EXPECT_NEAR(static_cast<double>(*top), 636.8, 1.5);
    const auto bottom = std::min_element(top, counts.end());
    EXPECT_LT(*bottom, *top - 100) << "no wind back";
    EXPECT_GT(counts.back(), *bottom + 100) << "no play after it";
    const Answer heard = Ask({"listen", "-", "--csv"}, tape.out);
    EXPECT_EQ(heard.status, 0) << heard.err;
    EXPECT_NE(heard.err.find(", 0 lines skipped"), std::string::npos) << heard.err;

    TempFolder folder;
    const std::string script = folder.Path("actions.txt");
    std::ofstream(script) << "play 20\nstop\nback 1\nplay 10\n";
    const Answer fromFile = Ask({"simulate", "--fast", "--timestamps", "--script", script});
    EXPECT_EQ(fromFile.status, 0) << fromFile.err;
    EXPECT_EQ(fromFile.out, tape.out);
}

TEST(CliTape, WhatCannotBeMeasuredOrCalibratedIsSaid)
{
    const std::string log = "arrival,count\r\n0.000,5\r\n0.100,9\r\n";
    const struct {
        std::vector<std::string> arguments;
        std::string input;
        int status;
        std::string message;
    } cases[] = {
        {{"calibrate", "--events", "5", "--log", "-", "--metres", "1"}, log, 2, "give one of --events and --log"},
        {{"calibrate", "--events", "5", "--to-count", "9", "--metres", "1"}, log, 2, "--from-count, --to-count"},
        {{"calibrate", "--log", "-", "--from-count", "5", "--from-time", "0", "--metres", "1"}, log, 2,
         "give a run's start and end by a count or by a time, each once"},
        {{"calibrate", "--log", "-", "--metres", "1"}, "events\r\n5\r\n", 2,
         "standard input: no \"count\" column"},
        {{"calibrate", "--log", "-", "--metres", "1"}, "arrival,count\r\n0,x\r\n", 2,
         "standard input: 'x' is no count on line 2"},
        {{"calibrate", "--log", "-", "--to-count", "7", "--metres", "1"}, log, 2,
         "standard input: the run's end, count 7, is not in the log"},
        {{"calibrate", "--log", "-", "--from-count", "9", "--metres", "1"}, log, 2,
         "standard input: the run from count 9 to 9 moved 0 events"},
        {{"calibrate", "--log", "-", "--from-time", "1", "--metres", "1"}, log, 2,
         "standard input: the run's start is not in the log"},
        {{"simulate", "--drift", "50.001"}, "", 2, "--drift: '50.001' is no percent from -50 to +50"},
        {{"listen", "-", "--window", "0.4"}, "", 2, "--window: '0.4' is no time from 0.5 to 3600 seconds"},
        {{"listen", "-", "--hub", "0"}, "", 2, "--hub: '0' is no hub from 10 to 300 mm across"},
        {{"simulate", "--thickness", "4.9"}, "", 2, "--thickness: '4.9' is no thickness from 5 to 100 um"},
        {{"simulate", "--thickness", "35", "--hub", "9"}, "", 2, "--hub: '9' is no hub from 10 to 300 mm"},
        {{"simulate", "--pack", "100"}, "", 2, "--hub and --pack describe the supply reel: give its --thickness too"},
        {{"simulate", "--slip-at", "-1"}, "", 2, "--slip-at: '-1' is no positive length in metres"},
        {{"simulate", "--do", "play 5, rewnd 2"}, "", 2,
         "--do: action 2: unknown action 'rewnd' (play, pause, stop, forward or back)"},
        {{"simulate", "--do", "play 5", "--seconds", "5"}, "", 2,
         "--do and --script play their own actions: leave out --seconds, --metres, --back and --slip-at"},
        {{"simulate", "--do", "play 5", "--script", "actions.txt"}, "", 2, "give one of --do and --script"},
        {{"simulate", "--script", "no-such-folder/actions.txt"}, "", 2,
         "--script: 'no-such-folder/actions.txt' does not exist"},
        {{"simulate", "--deck", "medium", "--to", "COM5"}, "", 2, "--deck: 'medium' is no deck (light or heavy)"},
        {{"simulate", "--deck", "light"}, "", 2, "--deck takes its commands on a port: give --to or --pty"},
        {{"simulate", "--deck", "heavy", "--do", "play 5", "--to", "COM5"}, "", 2,
         "--deck runs a deck of its own, driven by the port's reader: leave out --do, --script, --metres, --back, "
         "--slip-at, --thickness, --hub, --pack and --fast"},
        {{"simulate", "--deck", "light", "--to", "COM5", "--seconds", "0"}, "", 2, "--seconds: '0'"},
    };
    for (const auto& c : cases) {
        const Answer answer = Ask(c.arguments, c.input);
        SCOPED_TRACE(answer.err);
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.err.rfind("reelwise-cli: " + c.message, 0), 0u);
    }
    // Between two times: the counts from 0 s to 0.1 s, 4 events over 23.8 mm.
    EXPECT_EQ(Ask({"calibrate", "--log", "-", "--from-time", "0", "--to-time", "0.1", "--metres", "0.0238", "--csv"},
                  log)
                  .out,
              "events,diameter,metrage,difference_um\r\n4,37.880,0.023800,0\r\n");
}

}  // namespace
}  // namespace reelwise
