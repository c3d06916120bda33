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

class CliAgainstWindow : public Form1Fixture {};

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
        std::ostringstream out, err;
        ASSERT_EQ(RunCli({"show", "--events", c.events, "--mode", c.mode, "--speed", c.speed, "--diameter",
                          c.diameter, "--csv"},
                         out, err),
                  0)
            << err.str();
        const std::string row = out.str().substr(out.str().find("\r\n") + 2);
        std::vector<std::string> cells;
        std::istringstream split(row.substr(0, row.find("\r\n")));
        for (std::string cell; std::getline(split, cell, ',');)
            cells.push_back(cell);
        if (cells.size() == 3)
            cells.emplace_back();  // no mode: an empty time display
        EXPECT_EQ(cells, Shown());
    }
}

}  // namespace
}  // namespace reelwise
