// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// reelwise-cli against the window: the tool promises that every figure it
// prints is the text that the window shows for the same state.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "testsupport/Form1Fixture.h"

namespace reelwise {
namespace {

class CliAgainstWindow : public Form1Fixture {
protected:
    // The four texts of `reelwise-cli show` for these arguments (CSV).
    static std::vector<std::string> ShowCells(const std::vector<std::string>& arguments)
    {
        std::ostringstream out, err;
        std::vector<std::string> withCsv = arguments;
        withCsv.push_back("--csv");
        EXPECT_EQ(RunCli(withCsv, out, err), 0) << err.str();
        const std::string row = out.str().substr(out.str().find("\r\n") + 2);
        std::vector<std::string> cells;
        std::istringstream split(row.substr(0, row.find("\r\n")));
        for (std::string cell; std::getline(split, cell, ',');)
            cells.push_back(cell);
        if (cells.size() == 3)
            cells.emplace_back();  // no mode: an empty time display
        return cells;
    }
};

// A count typed into Events and taken with Enter, in every mode: inside the
// field's range, at its ends and beyond them, where the field holds the
// number and the window takes the count over twice.
TEST_F(CliAgainstWindow, ATypedCountEndsWhereTheWindowsHandlersTakeIt)
{
    const char* const typed[] = {"0", "-1", "460787", "-460787", "2147483647", "-2147483648", "2147483648",
                                 "-2147483649", "1e10", "-1e10", "99999999999999"};
    for (const char* mode : {"0", "1", "2", "3", "none"}) {
        Open(std::string("Mode=") + (std::string(mode) == "none" ? "-1" : mode) + "\r\n");
        for (const char* count : typed) {
            SCOPED_TRACE(std::string(count) + " in mode " + mode);
            TypeAndEnter(form->feEvents, QString::fromLatin1(count));
            EXPECT_EQ(ShowCells({"show", "--events", count, "--mode", mode}), Shown());
        }
    }
}

// reelwise-cli prints what the window shows: the same state, started from
// a settings file here and typed as parameters there, gives the same texts.
TEST_F(CliAgainstWindow, TheCommandLineShowsWhatTheWindowShows)
{
    const struct {
        const char* events;
        const char* mode;
        const char* speed;     // cm/s, and 10 um/s in the file
        const char* diameter;  // mm, and um in the file
        int32_t fileSpeed;
        uint32_t fileDiameter;
    } cases[] = {
        {"0", "0", "19.05", "37.9", 19050, 37900},
        {"460787", "0", "19.05", "37.9", 19050, 37900},
        {"-1", "2", "9.525", "40", 9525, 40000},
        {"2000000", "2", "38.10", "37.9", 38100, 37900},
        {"123456", "3", "12.345", "65535", 12345, 65535000},
        {"-987654", "1", "19.05", "0.001", 19050, 1},
        {"31", "none", "19.05", "37.9", 19050, 37900},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.events) + " in mode " + c.mode);
        const std::string mode = std::string(c.mode) == "none" ? "-1" : c.mode;
        Open("Events=" + std::string(c.events) + "\r\nMode=" + mode + "\r\nSpeed=" + std::to_string(c.fileSpeed) +
             "\r\nDiameter=" + std::to_string(c.fileDiameter) + "\r\n");
        const std::vector<std::string> cells = ShowCells(
            {"show", "--events", c.events, "--mode", c.mode, "--speed", c.speed, "--diameter", c.diameter});
        EXPECT_EQ(cells, Shown());
    }
}

}  // namespace
}  // namespace reelwise
