// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ios>
#include <istream>
#include <limits>
#include <regex>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "cli/Cli.h"
#include "cli/Csv.h"
#include "counter/Counter.h"
#include "counter/CounterQueries.h"
#include "counter/CounterText.h"
#include "display/CounterDisplay.h"
#include "files/FileReadBuffer.h"
#include "runtime/Exception.h"
#include "testsupport/FaultyFileSystem.h"
#include "testsupport/TempFolder.h"

namespace reelwise {
namespace {

struct Result {
    int status;
    std::string out, err;
};

Result RunCliWith(const std::vector<std::string>& arguments)
{
    std::ostringstream out, err;
    const int status = RunCli(arguments, out, err);
    return {status, out.str(), err.str()};
}

// The data rows of a CSV answer.
std::vector<std::string> CsvRows(const std::vector<std::string>& arguments)
{
    std::vector<std::string> withCsv = arguments;
    withCsv.push_back("--csv");
    const Result result = RunCliWith(withCsv);
    EXPECT_EQ(result.status, 0) << result.err;
    std::vector<std::string> rows;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        rows.push_back(line);
    }
    if (!rows.empty())
        rows.erase(rows.begin());  // the header
    return rows;
}

// Worked values of the counter's tables: the default diameter 37.9 mm.
TEST(Cli, ShowGivesTheWindowsTextsOfATypedCount)
{
    const struct {
        std::vector<std::string> arguments;
        std::string row;
    } cases[] = {
        // 460786 events are 2743194575 um; at 19.05 cm/s 14400 s in mode 0,
        // 14399 in mode 1, 143999 tenths in modes 2 and 3.
        {{"show", "--events", "460786"}, "460786,2743.194575,14399.972, 4.00.00"},
        {{"show", "--events", "460786", "--mode", "1"}, "460786,2743.194575,14399.972,03.59.59"},
        {{"show", "--events", "460786", "--mode", "2"}, "460786,2743.194575,14399.972,3.59.59.9"},
        {{"show", "--events", "460786", "--mode", "3"}, "460786,2743.194575,14399.972, 3.59.59.9"},
        {{"show", "--events", "460786", "--mode", "none"}, "460786,2743.194575,14399.972,"},
        // Typed past the limit: wrapped once, to one event beyond the other end.
        {{"show", "--events", "460787"}, "-460787,-2743.200528,-14400.003,-4.00.00"},
        // Wrapped once and still beyond the limit: reading 481017 tenths.
        {{"show", "--events", "2000000", "--mode", "2"}, "1539213,9163.387671,48101.773,?.21.41.7"},
        // Beyond the events field: held to its range first.
        {{"show", "--events", "1e10", "--mode", "none"}, "2147483647,100000.000000,1000000.000,"},
        {{"show", "--events", "  12.9 "}, "12,0.071439,0.375, 0.00.00"},
        // The selector's speeds and any other, the diameter as typed.
        // 5953294 um: 625 tenths at 9.525 cm/s (63 s rounded), 156 at 38.10,
        // 482 at 12.345; 40 mm make it 6283160 um, 329 tenths at 19.05.
        {{"show", "--events", "1000", "--speed", "9.525"}, "1000,5.953294,62.502, 0.01.03"},
        {{"show", "--events", "1000", "--speed", "38.10"}, "1000,5.953294,15.625, 0.00.16"},
        {{"show", "--events", "1000", "--speed", "12.345"}, "1000,5.953294,48.224, 0.00.48"},
        {{"show", "--events", "1000", "--diameter", "40"}, "1000,6.283160,32.982, 0.00.33"},
        {{"show", "--events", "7", "--diameter", "0.001"}, "7,0.000001,0.000, 0.00.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[2]);
        EXPECT_EQ(CsvRows(c.arguments), std::vector<std::string>{c.row});
    }
}

TEST(Cli, EdgesAreTheModesLimitsAndTheirWraps)
{
    const struct {
        const char* mode;
        std::vector<std::string> events;  // top, past-top, bottom, past-bottom
    } cases[] = {
        {"0", {"460786", "-460787", "-460786", "460787"}},
        {"1", {"5759836", "0", "0", "5759836"}},
        {"2", {"460786", "0", "0", "460786"}},
        {"3", {"460786", "-460787", "-460786", "460787"}},
        {"none", {"2147483647", "-2147483648", "-2147483648", "2147483647"}},
    };
    const char* names[] = {"top", "past-top", "bottom", "past-bottom"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::vector<std::string> rows = CsvRows({"edges", "--mode", c.mode});
        ASSERT_EQ(rows.size(), 4u);
        for (size_t i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].substr(0, rows[i].find(',', rows[i].find(',') + 1)),
                      std::string(names[i]) + "," + c.events[i]);
    }
    // Every count kept at a roller of 0: nothing ever wraps.
    EXPECT_EQ(CsvRows({"edges", "--diameter", "0"}).front(), "top,2147483647,0.000000,0.000, 0.00.00");
}

TEST(Cli, TableRowsAreShowsOfEachCount)
{
    // -1 in mode 2 wraps to the top, as "<" from 0 does.
    EXPECT_EQ(CsvRows({"table", "--from", "-1", "--to", "3", "--every", "2", "--mode", "2"}),
              (std::vector<std::string>{"460786,2743.194575,14399.972,3.59.59.9", "1,0.005953,0.031,0.00.00.0",
                                        "3,0.017859,0.094,0.00.00.0"}));
    // Rows beyond the limit wrap as show does.
    const std::vector<std::string> rows = CsvRows({"table", "--from", "460785", "--to", "460788", "--mode", "2"});
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[2], "0,0.000000,0.000,0.00.00.0");
}

TEST(Cli, CalibrateFindsTheNearestDiameterTheSmallerOnATie)
{
    // One turn of 37.9 mm with pi as 3.14158 is 119065.88 um: 119065.
    EXPECT_EQ(CsvRows({"calibrate", "--events", "20", "--metres", "0.119066"}),
              std::vector<std::string>{"37.900,0.119065,-1"});
    // 1 event: 13 um give 2 um of tape (12 um give 1), 20 um give 3; a
    // target of 2.5 um (0.001 s at 0.25 cm/s) is as far from both.
    EXPECT_EQ(CsvRows({"calibrate", "--events", "1", "--seconds", "0.001", "--speed", "0.25"}),
              std::vector<std::string>{"0.013,0.000002,-0.50"});
    // 14399.972 s at 19.05 cm/s are 2743194666.6 um; 460786 events give
    // 2743194575 um at 37.9 mm, 2743266954 um at 37.901 mm (farther).
    EXPECT_EQ(CsvRows({"calibrate", "--events", "460786", "--seconds", "14399.972"}),
              std::vector<std::string>{"37.900,2743.194575,-91.00"});
    // Beyond the largest roller: the field's end, 10294172 um for 1 event.
    EXPECT_EQ(CsvRows({"calibrate", "--events", "1", "--metres", "1000"}),
              std::vector<std::string>{"65535.000,10.294172,-989705828"});
}

// A time display's text without the blanks around it.
std::string WithoutBlanks(const std::string& text)
{
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The runs, checked against a scan of every count in the range.
TEST(Cli, LocateFindsEveryRunThatAScanFinds)
{
    // A roller of 379 mm keeps the scans short: 46078 events to 8 hours.
    const struct {
        int mode;
        int32_t speed;
        std::string text;
    } cases[] = {
        {cmSigned6, 19050, " 4.00.00"},
        {cmSigned6, 19050, "-0.00.01"},
        {cmUnsigned6Tenths, 38100, "1.18.07.6"},
        {cmSigned6, 50, " ?.30.00"},    // above 10 hours: once an hour
        {cmSigned7Tenths, 50, "-?.00.00.0"},
        {cmSigned6, 1, " ?.00.00"},      // the raw time wraps its 32 bits at this speed...
        {cmUnsigned6, 1, "??.??.??"},    // ...and reads below zero in half of each wrap
        {cmUnsigned6, 19050, "??.??.??"},  // nothing below zero is kept: no run
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " in mode " + std::to_string(c.mode) + " at " + std::to_string(c.speed));
        Counter start;
        start.FDiameter = 379000;
        start.FSpeed = c.speed;
        const CountRange kept = KeptCounts(start, c.mode);
        const std::string wanted = WithoutBlanks(c.text);
        std::vector<CountRun> scanned;
        for (int64_t n = kept.bottom; n <= kept.top; ++n) {
            const Counter at = AfterTyping(start, static_cast<double>(n), c.mode);
            if (WithoutBlanks(CounterText(c.mode, at.FReading)) != wanted)
                continue;
            if (!scanned.empty() && scanned.back().last + int64_t{1} == n)
                scanned.back().last = static_cast<int32_t>(n);
            else
                scanned.push_back({static_cast<int32_t>(n), static_cast<int32_t>(n)});
        }
        const std::vector<CountRun> located = LocateTime(start, c.mode, c.text);
        EXPECT_EQ(located.empty(), c.speed == 19050 && c.mode == cmUnsigned6);
        ASSERT_EQ(located.size(), scanned.size());
        for (size_t i = 0; i < located.size(); ++i) {
            EXPECT_EQ(located[i].first, scanned[i].first) << i;
            EXPECT_EQ(located[i].last, scanned[i].last) << i;
        }
    }
}

TEST(Cli, LocateWithNoModeIsTheEmptyDisplay)
{
    const Counter start;
    const std::vector<CountRun> all = LocateTime(start, -1, "  ");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].first, std::numeric_limits<int32_t>::min());
    EXPECT_EQ(all[0].last, std::numeric_limits<int32_t>::max());
    EXPECT_TRUE(LocateTime(start, -1, " 0.00.00").empty());
}

// A common option stands before the command, right after its name, or
// after its own options, with the same answer: every common option in each
// place, with each command's own options.
TEST(Cli, CommonOptionsGoBeforeOrAfterTheCommand)
{
    std::ostringstream log, ignored;
    ASSERT_EQ(RunCli({"--csv", "table", "--from", "0", "--to", "2"}, log, ignored), 0);
    const struct {
        std::vector<std::string> command;  // its name and its own options
        std::string input;
    } commands[] = {
        {{"show", "--events", "1"}, ""},
        {{"table", "--from", "0", "--to", "2"}, ""},
        {{"edges"}, ""},
        {{"calibrate", "--events", "460786", "--metres", "2743.2"}, ""},
        {{"locate", "--time", " 0.00.01"}, ""},
        {{"verify", "-", "--max", "3"}, log.str()},
        {{"listen", "-", "--rows", "2"}, "5\n6\n7\n"},
        {{"simulate", "--seconds", "1", "--fast"}, ""},
    };
    const std::vector<std::string> commonOptions[] = {{"--mode", "2"}, {"--speed", "9.525"}, {"--diameter", "40"}, {"--csv"}};
    const auto run = [](const std::vector<std::string>& arguments, const std::string& input) {
        std::istringstream in(input);
        std::ostringstream out, err;
        const int status = RunCli(arguments, in, out, err);
        // listen's arrival times (its rows' first cells) are the moment's own.
        static const std::regex arrival("(^|\n) *[0-9]+\\.[0-9]{3}[ ,]");
        return std::to_string(status) + "|" + std::regex_replace(out.str(), arrival, "$1") + "|" + err.str();
    };
    for (const auto& c : commands) {
        for (const auto& option : commonOptions) {
            SCOPED_TRACE(c.command[0] + " " + option[0]);
            std::vector<std::string> before = option, afterName = {c.command[0]}, afterOwn = c.command;
            before.insert(before.end(), c.command.begin(), c.command.end());
            afterName.insert(afterName.end(), option.begin(), option.end());
            afterName.insert(afterName.end(), c.command.begin() + 1, c.command.end());
            afterOwn.insert(afterOwn.end(), option.begin(), option.end());
            const std::string answer = run(afterOwn, c.input);
            EXPECT_EQ(answer.rfind("2|", 0), std::string::npos) << answer;
            EXPECT_EQ(run(before, c.input), answer);
            EXPECT_EQ(run(afterName, c.input), answer);
        }
    }
}

TEST(Cli, ErrorsAndTheirExitStatus)
{
    const struct {
        std::vector<std::string> arguments;
        int status;
        std::string message;  // the start of standard error
    } cases[] = {
        {{}, 2, "reelwise-cli: A subcommand is required"},
        {{"rewind"}, 2,
         "reelwise-cli: unknown command 'rewind'; the commands are show, table, edges, calibrate, locate, verify"},
        {{"--mode", "2", "shwo", "--events", "1"}, 2, "reelwise-cli: unknown command 'shwo'"},
        {{"show", "--events", "1", "--mode", "1", "--mode", "2"}, 2, "reelwise-cli: --mode is given more than once"},
        {{"show", "--events", "1", "--events", "2"}, 2, "reelwise-cli: --events is given more than once"},
        // a typed ESC reaches no terminal as an escape sequence
        {{"locate", "--time", "\x1b[2J"}, 1, "reelwise-cli: no count between the range's ends shows '\\x1b[2J'"},
        {{"show", "--events", "1", "--mode", "\n"}, 2, "reelwise-cli: --mode: '\\n' is none of"},
        // An unknown option is named first, wherever it stands and whatever
        // else is missing.
        {{"show", "--events", "1", "--bogus"}, 2, "reelwise-cli: unknown option '--bogus'\n"},
        {{"--bogus"}, 2, "reelwise-cli: unknown option '--bogus'\n"},
        {{"show", "--bogus"}, 2, "reelwise-cli: unknown option '--bogus'\n"},
        {{"--bogus=3", "show", "--events", "1"}, 2, "reelwise-cli: unknown option '--bogus'\n"},
        {{"table", "--from", "-5", "--to", "5", "-x"}, 2, "reelwise-cli: unknown option '-x'\n"},
        {{"edges", "--events", "1"}, 2, "reelwise-cli: unknown option '--events'\n"},  // another command's
        {{"rewind", "--events", "1"}, 2, "reelwise-cli: unknown command 'rewind'"},
        {{"show", "--events", "1", "stray"}, 2, "reelwise-cli: The following argument was not expected: stray"},
        {{"show"}, 2, "reelwise-cli: --events is required"},
        {{"show", "--events", "abc"}, 2, "reelwise-cli: --events: 'abc' is not a valid floating point value"},
        {{"show", "--events", "1e400"}, 2, "reelwise-cli: --events: Floating point overflow"},
        {{"show", "--events", "1", "--mode", "4"}, 2, "reelwise-cli: --mode: '4' is none of"},
        {{"show", "--events", "1", "--speed", "0"}, 2,
         "reelwise-cli: --speed: '0' is no speed from 0.001 to 2147483.647 cm/s with at most three decimals"},
        {{"show", "--events", "1", "--speed", "19.0501"}, 2, "reelwise-cli: --speed: '19.0501' is no speed"},
        {{"show", "--events", "1", "--speed", "2147483.648"}, 2, "reelwise-cli: --speed: '2147483.648' is no speed"},
        {{"show", "--events", "1", "--diameter", "x"}, 2, "reelwise-cli: --diameter: 'x' is not a valid"},
        {{"table", "--from", "0", "--to", "10000000"}, 2, "reelwise-cli: more than 10000000 rows"},
        {{"table", "--from", "5", "--to", "1"}, 2, "reelwise-cli: --to must not be below --from"},
        {{"table", "--from", "0", "--to", "1", "--every", "0"}, 2, "reelwise-cli: --every: '0' is no whole"},
        {{"calibrate", "--events", "20"}, 2, "reelwise-cli: give one of --metres and --seconds"},
        {{"calibrate", "--events", "0", "--metres", "1"}, 2, "reelwise-cli: --events: '0' is no whole count"},
        {{"calibrate", "--events", "1", "--metres", "0.0000001"}, 2, "reelwise-cli: --metres: '0.0000001' is no"},
        {{"locate", "--time", "25.00.00"}, 1, "reelwise-cli: no count between the range's ends shows '25.00.00'"},
    };
    for (const auto& c : cases) {
        const Result result = RunCliWith(c.arguments);
        SCOPED_TRACE(result.err);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.err.rfind(c.message, 0), 0u);
        if (c.status == 2) {
            EXPECT_NE(result.err.find("Run with --help for more information."), std::string::npos);
        }
        EXPECT_EQ(result.out, "");
    }
    EXPECT_EQ(RunCliWith({"--version"}).out, "reelwise-cli 0.1.0\n");  // as GNU tools say it
    EXPECT_EQ(RunCliWith({"show", "--help"}).status, 0);
}

// Help that a person can read in a terminal: 80 columns, placeholders
// that say what is wanted, and each command's help names the common options.
TEST(Cli, HelpFitsEightyColumnsAndNamesWhatIsWanted)
{
    for (const char* command : {"", "show", "table", "edges", "calibrate", "locate", "verify"}) {
        SCOPED_TRACE(command);
        std::vector<std::string> arguments;
        if (*command != '\0')
            arguments.push_back(command);
        arguments.push_back("--help");
        const Result help = RunCliWith(arguments);
        EXPECT_EQ(help.status, 0);
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << line;
        for (const char* placeholder : {"CM_PER_S", "MM", "MODE"})
            EXPECT_NE(help.out.find(placeholder), std::string::npos) << placeholder;
    }
    EXPECT_NE(RunCliWith({"show", "--help"}).out.find("--events N"), std::string::npos);
    EXPECT_NE(RunCliWith({"locate", "--help"}).out.find("--time TEXT"), std::string::npos);
    EXPECT_NE(RunCliWith({"verify", "--help"}).out.find("FILE"), std::string::npos);
}

// A parameter that the window's field holds is held here too, and the tool
// says so on standard error; the answer and the status stay.
TEST(Cli, AParameterTheFieldHoldsIsHeldAndSaidSo)
{
    const struct {
        std::vector<std::string> arguments;
        std::string note;  // standard error, empty for none
    } cases[] = {
        {{"show", "--events", "1", "--diameter", "65536"},
         "reelwise-cli: --diameter 65536 is held to 65535.000 as the diameter field holds it\n"},
        {{"show", "--events", "1", "--diameter", "-1"},
         "reelwise-cli: --diameter -1 is held to 0.000 as the diameter field holds it\n"},
        {{"show", "--events", "1", "--diameter", "0.0001"},
         "reelwise-cli: --diameter 0.0001 is held to 0.000 as the diameter field holds it\n"},
        {{"show", "--events", "99999999999"},
         "reelwise-cli: --events 99999999999 is held to 2147483647 as the events field holds it\n"},
        {{"show", "--events", "1", "--diameter", "37.9"}, ""},
        {{"show", "--events", "1", "--diameter", "0.001"}, ""},
        {{"show", "--events", "1", "--diameter", "65535"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[c.arguments.size() - 1]);
        const Result result = RunCliWith(c.arguments);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, c.note);
        EXPECT_NE(result.out, "");
    }
}

TEST(Cli, CalibrateShowsTheMetrageItsDifferenceIsComputedFrom)
{
    // 360000 s at 38.10 cm/s are 137160 m, beyond the metrage field's
    // 100000 m: the metrage is printed as it is, not as the field holds it.
    const std::vector<std::string> row =
        CsvRows({"--speed", "38.10", "calibrate", "--events", "23000000", "--seconds", "360000"});
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].substr(row[0].find(',') + 1, 6), "137160");
}

// No roller in the diameter field's range comes near the target: status 1
// and the nearer end, where the answer once was a roller of 0 or 65535 mm.
TEST(Cli, CalibrateOutOfReachNamesTheNearestEnd)
{
    const struct {
        std::vector<std::string> arguments;
        std::string end;
    } cases[] = {
        {{"calibrate", "--events", "20", "--metres", "1000000"}, "the nearest end is 65535.000 mm"},
        {{"calibrate", "--events", "2147483647", "--metres", "1"}, "the nearest end is 0.001 mm"},
    };
    for (const auto& c : cases) {
        const Result result = RunCliWith(c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        EXPECT_NE(result.err.find(c.end), std::string::npos) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    }
    // Within one step of the end is still an answer.
    EXPECT_EQ(RunCliWith({"calibrate", "--events", "20", "--metres", "205.88"}).status, 0);
}

// A stream that takes `room` bytes and then refuses, as a full disk does.
class FullDisk : public std::streambuf {
public:
    explicit FullDisk(size_t room) : room_(room) {}

protected:
    int_type overflow(int_type c) override
    {
        if (room_ == 0) {
            errno = ENOSPC;
            return traits_type::eof();
        }
        --room_;
        return traits_type::not_eof(c);
    }

private:
    size_t room_;
};

// Success only when the whole answer was written.
TEST(Cli, AnAnswerThatCannotBeWrittenFails)
{
    const struct {
        std::vector<std::string> arguments;
        size_t room;  // bytes written before the disk is full
    } cases[] = {
        {{"table", "--from", "0", "--to", "99999", "--csv"}, 0},
        {{"table", "--from", "0", "--to", "99999", "--csv"}, 100},
        {{"table", "--from", "0", "--to", "99999", "--csv"}, 100000},  // cut in mid-row
        {{"edges"}, 0},
        {{"edges"}, 100},
        {{"--help"}, 100},
        {{"--version"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments[0] + " with room for " + std::to_string(c.room));
        FullDisk disk(c.room);
        std::ostream out(&disk);
        std::ostringstream err;
        EXPECT_EQ(RunCli(c.arguments, out, err), 1);
        EXPECT_EQ(err.str(), "reelwise-cli: cannot write the answer: " + std::string(std::strerror(ENOSPC)) + "\n");
    }
}

// verify: a counter's log against the model, row by row.
Result Verify(const std::string& log, std::vector<std::string> options = {})
{
    std::istringstream in(log);
    std::ostringstream out, err;
    std::vector<std::string> arguments = {"verify", "-"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    const int status = RunCli(arguments, in, out, err);
    return {status, out.str(), err.str()};
}

TEST(Cli, VerifyReportsEachDifferingCellOfALog)
{
    // 460786 events at 37.9 mm: 2743.194575 m, 14399.972 s, " 4.00.00";
    // 460787 lies past mode 0's top and wraps to -460787.
    const std::string log = "events,metrage,raw_time,time\r\n"
                            "0,0.000000,0.000, 0.00.00\r\n"
                            "460786,2743.194575,14399.972,4.00.00\r\n"      // blanks around the time: the same
                            "460786,2743.194576,14399.972, 4.00.01\r\n"     // two cells off
                            "460787,2743.200528,14400.003, 4.00.00\r\n";    // the count wrapped
    const Result result = Verify(log, {"--csv"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "row,column,logged,expected\r\n"
                          "3,metrage,2743.194576,2743.194575\r\n"
                          "3,time, 4.00.01, 4.00.00\r\n"
                          "4,events,460787,-460787\r\n"
                          "4,metrage,2743.200528,-2743.200528\r\n"
                          "4,raw_time,14400.003,-14400.003\r\n"
                          "4,time, 4.00.00,-4.00.00\r\n");
    EXPECT_EQ(result.err, "4 rows read, 2 rows differ\n");

    // All agree, in any order of columns, with columns of the log's own.
    const Result agreed = Verify("note,time,events\n\"a, b\", 0.00.00,0\nx,0.00.00,1\n");
    EXPECT_EQ(agreed.status, 0);
    EXPECT_EQ(agreed.out, "     row    column          logged        expected\n2 rows read, 0 rows differ\n");

    const Result first = Verify(log, {"--max", "1"});
    EXPECT_EQ(first.status, 1);
    EXPECT_NE(first.out.find("stopped after 1 difference"), std::string::npos) << first.out;
    // The mode and the parameters are those of the other commands.
    EXPECT_EQ(Verify("events,time\n460787,04.00.00\n", {"--mode", "1"}).status, 0);
}

TEST(Cli, VerifyRefusesALogItCannotParseWithTheLine)
{
    const struct {
        std::string log;
        std::string message;
    } cases[] = {
        {"", "reelwise-cli: standard input: no header line\n"},
        {"metrage,time\n1,2\n", "reelwise-cli: standard input, line 1: no column 'events' in the header\n"},
        {"events,events\n", "reelwise-cli: standard input, line 1: the column 'events' twice\n"},
        {"events,time\n1, 0.00.00\n2\n", "reelwise-cli: standard input, line 3: 1 cells where the header has 2\n"},
        {"events\n1\n1.5\n", "reelwise-cli: standard input, line 3: the events cell '1.5' is no count\n"},
        {"events\n\"1\n", "reelwise-cli: standard input, line 2: a quoted cell is not closed\n"},
        {"events\n1\"\n", "reelwise-cli: standard input, line 2: a quote inside a cell that is not quoted\n"},
        {"events\n\x1b\n", "reelwise-cli: standard input, line 2: the events cell '\\x1b' is no count\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log);
        const Result result = Verify(c.log);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, c.message);
    }
    const Result missing = RunCliWith({"verify", "no/such/log.csv"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err.rfind("reelwise-cli: cannot read 'no/such/log.csv': ", 0), 0u) << missing.err;
    const Result folder = RunCliWith({"verify", "."});
    EXPECT_EQ(folder.status, 2);
    EXPECT_EQ(folder.err, "reelwise-cli: cannot read '.': it is a folder\n");
}

// A log that fails while it is read, a file through the file system or
// standard input: refused with status 2, after whatever rows it had.
TEST(Cli, VerifyRefusesALogThatFailsWhileItIsRead)
{
    const TempFolder folder;
    folder.Write("log.csv", "events,time\n0, 0.00.00\n1, 0.00.00\n");
    for (const int failingRead : {1, 2}) {
        SCOPED_TRACE(failingRead);
        FaultyFileSystem files;
        files.failingRead = failingRead;
        std::istringstream nothing;
        std::ostringstream out, err;
        EXPECT_EQ(RunCli({"verify", folder.Path("log.csv")}, CliStreams{nothing, out, err}, files), 2);
        EXPECT_EQ(err.str(), "reelwise-cli: " + folder.Path("log.csv") + ": cannot be read to its end\n");

        FaultyFileSystem input;
        input.failingRead = failingRead;
        FileReadBuffer buffer(input, input.Open(folder.Path("log.csv"), OpenMode::ReadInOrder, 0),
                              FileReadBuffer::Owned);
        std::istream in(&buffer);
        err.str({});
        EXPECT_EQ(RunCli({"verify", "-"}, CliStreams{in, out, err}, input), 2);
        EXPECT_EQ(err.str(), "reelwise-cli: standard input: cannot be read to its end\n");
    }
}

// Logs as spreadsheets and boards write them: a byte order mark, blank
// lines in a log of one column, cells with control characters, which a
// person's table shows escaped.
TEST(Cli, VerifyTakesLogsAsTheyAreWritten)
{
    const Result marked = Verify("\xEF\xBB\xBF" "events,time\r\n1, 0.00.00\r\n");
    EXPECT_EQ(marked.status, 0) << marked.err;
    EXPECT_EQ(marked.out, "     row    column          logged        expected\n1 row read, 0 rows differ\n");
    const Result blanks = Verify("events\n\n1\n\r\n2\n\n");
    EXPECT_EQ(blanks.status, 0) << blanks.err;
    EXPECT_NE(blanks.out.find("2 rows read, 0 rows differ"), std::string::npos) << blanks.out;
    const Result shown = Verify("events,time\n1,\"\x1b[2J\"\n");
    EXPECT_EQ(shown.status, 1);
    EXPECT_EQ(shown.out, "     row    column          logged        expected\n"
                         "       1  " "    time  " "       \\x1b[2J  " "       0.00.00\n"
                         "1 row read, 1 row differs\n");
    EXPECT_NE(Verify("events,time\n1,\"\x1b[2J\"\n", {"--csv"}).out.find("\x1b[2J"), std::string::npos);
}

// What no log of counter states holds: bounded in memory and refused with
// its line, the count that no register holds included.
TEST(Cli, VerifyRefusesWhatNoLogHolds)
{
    const struct {
        std::string log;
        std::string message;
    } cases[] = {
        {"events\n1\n" + std::string(400, '9') + "\n",
         "reelwise-cli: standard input, line 3: the events cell '" + std::string(400, '9') +
             "' is a count beyond 64 bits\n"},
        {"events\n-9223372036854775809\n",
         "reelwise-cli: standard input, line 2: the events cell '-9223372036854775809' is a count beyond 64 bits\n"},
        {"events\n" + std::string(4000, ',') + "\n", "reelwise-cli: standard input, line 2: a record of more than 1024 cells\n"},
        {"events\n" + std::string(8'000'000, ','), "reelwise-cli: standard input, line 2: a record longer than 1048576 bytes\n"},
        {"events\n\"" + std::string(2'000'000, 'x') + "\"\n",
         "reelwise-cli: standard input, line 2: a record longer than 1048576 bytes\n"},
        {"\xEF\xBB" "events\n1\n", "reelwise-cli: standard input, line 1: a byte order mark that is not UTF-8's\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Result result = Verify(c.log);
        EXPECT_EQ(result.status, 2);
        EXPECT_EQ(result.err, c.message);
    }
    EXPECT_EQ(Verify("events\n-9223372036854775808\n+9223372036854775807\n").status, 1);  // held, and differing
}

TEST(Cli, AlignedTableForAPerson)
{
    EXPECT_EQ(RunCliWith({"show", "--events", "1"}).out,
              "     events         metrage      raw_time          time\n"
              "          1        0.005953         0.031       0.00.00\n");
}

TEST(Cli, CsvCellsAreQuotedOnlyWhereCsvRequires)
{
    const std::pair<std::string, std::string> cases[] = {
        {"1.5", "1.5"}, {" 0.00.00", " 0.00.00"}, {"?.??.??.?", "?.??.??.?"}, {"", ""},
        {"a,b", "\"a,b\""}, {"say \"hi\"", "\"say \"\"hi\"\"\""}, {"two\nlines", "\"two\nlines\""},
    };
    for (const auto& [cell, written] : cases)
        EXPECT_EQ(CsvCell(cell), written);
}

}  // namespace
}  // namespace reelwise
