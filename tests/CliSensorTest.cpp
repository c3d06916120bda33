// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// reelwise-cli with a roller sensor: listen counting along with a board on
// a pseudo-terminal, and simulate playing a tape as a board would.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/Cli.h"
#include "sensor/SerialPort.h"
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

// listen in a thread of the test's, as a user runs it beside the board.
class Listening {
public:
    explicit Listening(std::vector<std::string> arguments)
        : thread_([this, arguments = std::move(arguments)] { answer_ = Ask(arguments); })
    {
    }
    Answer End()
    {
        thread_.join();
        return answer_;
    }

private:
    Answer answer_;
    std::thread thread_;
};

TEST(CliListen, ARowForEachCountAsTheWindowCountsIt)
{
    PseudoTerminal board;
    // A count from before listen, waiting in the port: old, thrown away.
    ASSERT_TRUE(board.Send("12346\n"));
    Listening listen({"listen", board.Port(), "--rows", "4", "--csv", "--mode", "2"});
    ASSERT_TRUE(board.WaitUntilTaken());
    // Its first line after the open is no count: the rest of a line begun before.
    ASSERT_TRUE(board.Send("# board\n100\n101\njunk\n99\n-3\n"));
    const Answer answer = listen.End();
    EXPECT_EQ(answer.status, 0) << answer.err;
    EXPECT_EQ(RowsWithoutArrival(answer.out),
              (std::vector<std::string>{"count,events,metrage,raw_time,time,speed,deviation,uncertainty,motion",
                                        "100,0,0.000000,0.000,0.00.00.0,,,,measuring",
                                        "101,1,0.005953,0.031,0.00.00.0,,,,measuring",
                                        "99,460786,2743.194575,14399.972,3.59.59.9,,,,measuring",
                                        "-3,460684,2742.587339,14396.784,3.59.56.7,,,,measuring"}));
    EXPECT_EQ(answer.err, "4 counts read, 1 line skipped\n");
}

// A board that goes away ends listen with status 1 and why, after the rows
// it had; --wait waits for it instead. A port that is not there says so.
TEST(CliListen, APortThatGoesAwayOrIsNotThere)
{
    {
        PseudoTerminal board;
        ASSERT_TRUE(board.Send("\n"));
        Listening listen({"listen", board.Port(), "--csv"});
        ASSERT_TRUE(board.WaitUntilTaken());
        ASSERT_TRUE(board.Send("\n5\n6\n"));
        ASSERT_TRUE(board.WaitUntilTaken());  // the board's run, then the cable pulled
        board.Unplug();
        const Answer answer = listen.End();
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
    EXPECT_EQ(waited.out, "  arrival                 count       events         metrage      raw_time          time     speed  "
                          "deviation  uncertainty           motion\n"
                          "0 counts read, 0 lines skipped\n");
    const Answer badBaud = Ask({"listen", folder.Path("ttyNONE"), "--baud", "12345"});
    EXPECT_EQ(badBaud.status, 2);
    EXPECT_EQ(badBaud.err.rfind("reelwise-cli: --baud: '12345' is none of the rates a port takes here: 1200, 2400,", 0), 0u)
        << badBaud.err;
}

// Ctrl+C ends listen cleanly, with its summary and status 0.
TEST(CliListen, CtrlCEndsWithTheSummary)
{
    PseudoTerminal board;
    ASSERT_TRUE(board.Send("\n"));
    Listening listen({"listen", board.Port()});
    ASSERT_TRUE(board.WaitUntilTaken());
    ASSERT_TRUE(board.Send("\n1\n2\n"));
    ASSERT_TRUE(board.WaitUntilTaken());  // the user's moment
    ::raise(SIGINT);
    const Answer answer = listen.End();
    EXPECT_EQ(answer.status, 0);
    EXPECT_NE(answer.out.find("2 counts read, 0 lines skipped\n"), std::string::npos) << answer.out;
}

// The real reelwise-cli with its standard input and output on pipes, as a
// shell pipes a board or simulate into it and its rows into a log or a
// program: started by the shell, as the user starts it.
class Piped {
public:
    explicit Piped(const std::string& arguments)
    {
        int in[2], output[2], errors[2];
        if (::pipe(in) != 0 || ::pipe(output) != 0 || ::pipe(errors) != 0)
            return;
        const std::string command = "exec " + std::string(REELWISE_CLI) + " " + arguments;
        child_ = ::fork();
        if (child_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(output[1], 1);
            ::dup2(errors[1], 2);
            for (const int fd : {in[0], in[1], output[0], output[1], errors[0], errors[1]})
                ::close(fd);
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(output[1]);
        ::close(errors[1]);
        in_ = in[1];
        out_ = output[0];
        err_ = errors[0];
    }
    ~Piped()
    {
        CloseInput();
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        for (const int fd : {out_, err_})
            if (fd >= 0)
                ::close(fd);
    }
    Piped(const Piped&) = delete;
    Piped& operator=(const Piped&) = delete;

    bool Write(const std::string& bytes) const
    {
        return ::write(in_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    void CloseInput()
    {
        if (in_ >= 0)
            ::close(in_);
        in_ = -1;
    }
    // Reads its output until it holds `text`, for up to a generous minute.
    bool OutputHolds(const std::string& text) { return Holds(out_, out, text); }
    // Reads its standard error until it holds `text`, for up to a generous
    // minute (its progress, as a person watching reads it).
    bool ErrorHolds(const std::string& text) { return Holds(err_, err, text); }
    // Its exit status once it ends by itself, within a generous minute or
    // the time given; -1 if it does not.
    int Ended(std::chrono::seconds within = std::chrono::minutes(1))
    {
        const auto deadline = std::chrono::steady_clock::now() + within;
        int status = 0;
        while (std::chrono::steady_clock::now() < deadline) {
            if (::waitpid(child_, &status, WNOHANG) == child_) {
                child_ = -1;
                char bytes[4096];
                for (ssize_t got; (got = ::read(err_, bytes, sizeof bytes)) > 0;)
                    err.append(bytes, static_cast<size_t>(got));
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            ::poll(nullptr, 0, 20);
        }
        return -1;
    }
    pid_t Child() const { return child_; }

    std::string out, err;

private:
    static bool Holds(int fd, std::string& read, const std::string& text)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (read.find(text) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, 100) > 0) {
                char bytes[4096];
                const ssize_t got = ::read(fd, bytes, sizeof bytes);
                if (got <= 0)
                    break;
                read.append(bytes, static_cast<size_t>(got));
            }
        }
        return read.find(text) != std::string::npos;
    }

    pid_t child_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
};

// listen - reads a pipe as it comes: each read's rows reach the reader of
// its output at once, its time runs while the pipe is quiet, and it ends
// when told to while the writer still holds the pipe open.
TEST(CliListen, APipeIsReadLiveAndTheRowsLeaveAsTheyCome)
{
    {
        Piped listen("--csv listen -");
        ASSERT_TRUE(listen.Write("1\n2\n3\n"));
        EXPECT_TRUE(listen.OutputHolds(",3,2,0.011906,0.062, 0.00.00,,,,measuring\r\n")) << listen.out;
        EXPECT_TRUE(listen.out.rfind("arrival,count,events,metrage,raw_time,time,speed,deviation,uncertainty,motion\r\n", 0) == 0) << listen.out;
        listen.CloseInput();
        EXPECT_EQ(listen.Ended(), 0);
        EXPECT_EQ(listen.err, "3 counts read, 0 lines skipped\n");
    }
    {
        Piped listen("listen - --seconds 1");
        ASSERT_TRUE(listen.Write("5\n6\n"));
        EXPECT_EQ(listen.Ended(), 0);  // the pipe still open
        EXPECT_TRUE(listen.OutputHolds("2 counts read, 0 lines skipped\n")) << listen.out;
    }
    {
        Piped listen("listen -");
        ASSERT_TRUE(listen.Write("7\n8\n"));
        ASSERT_TRUE(listen.OutputHolds("            8 "));
        ::kill(listen.Child(), SIGTERM);
        EXPECT_EQ(listen.Ended(), 0);
        EXPECT_TRUE(listen.OutputHolds("2 counts read, 0 lines skipped\n")) << listen.out;
    }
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
    EXPECT_EQ(RowsWithoutArrival(listened.out).back(), "127,127,0.756068,3.969, 0.00.04,,,,measuring");
    EXPECT_EQ(listened.err, "128 counts read, 0 lines skipped\n");

}

// Waits up to a generous minute (or `within`) for `done`.
bool WaitFor(const std::function<bool()>& done, std::chrono::seconds within = std::chrono::minutes(1))
{
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!done() && std::chrono::steady_clock::now() < deadline)
        ::poll(nullptr, 0, 10);
    return done();
}

// simulate --pty starts its tape when a reader opens the port, and ends
// only once the reader has read it all: listen counts the whole tape, to
// its last count, however fast simulate writes it.
TEST(CliSimulate, APseudoTerminalsReaderGetsTheWholeTape)
{
    const TempFolder folder;
    const std::string link = folder.Path("reelwise-sensor");
    // 50 m: 8399 events, some 48 KB of lines, more than a terminal holds.
    const Answer tape = Ask({"simulate", "--metres", "50", "--fast"});
    const std::string last = tape.out.substr(tape.out.rfind('\n', tape.out.size() - 2) + 1);
    Answer played;
    std::thread simulator([&] { played = Ask({"simulate", "--metres", "50", "--fast", "--pty", link}); });
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(link); }));  // simulate has made its port
    const Answer heard = Ask({"listen", link, "--csv"});
    simulator.join();
    EXPECT_EQ(played.status, 0) << played.err;
    EXPECT_EQ(heard.status, 1);  // the port went away: simulate's end
    const std::vector<std::string> rows = RowsWithoutArrival(heard.out);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[1].substr(0, 4), "0,0,");  // the tape's start is the reference
    EXPECT_EQ(rows.back().substr(0, rows.back().find(',')) + "\r\n", last);
    EXPECT_FALSE(std::filesystem::exists(link));
}

// simulate ends when told to, Ctrl+C or SIGTERM, and takes its port's link
// with it: while it waits for a reader, and when its reader stopped reading
// (the terminal is full).
TEST(CliSimulate, EndsWhenToldToWhileNobodyReads)
{
    const TempFolder folder;
    const std::string link = folder.Path("reelwise-sensor");
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        Piped simulate("simulate --seconds 3600 --fast --pty " + link);
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(link); }));
        int reader = -1;
        if (signal == SIGTERM) {
            // A reader that takes the board's start note and reads no more.
            reader = ::open(link.c_str(), O_RDONLY | O_NOCTTY);
            ASSERT_GE(reader, 0);
            char note[64];
            ASSERT_GT(::read(reader, note, sizeof note), 0);
            int waiting = 0;
            EXPECT_TRUE(WaitFor([&] { return ::ioctl(reader, FIONREAD, &waiting) == 0 && waiting >= 1000; }));
        }
        ::kill(simulate.Child(), signal);
        EXPECT_EQ(simulate.Ended(), 0);
        if (reader >= 0)
            ::close(reader);
        EXPECT_FALSE(std::filesystem::exists(link));
    }
}

// The exit status of a child that becomes the user nobody (root ignores
// an exclusive hold on a port, so the user met is another) and runs
// `work`; NotNobody when it cannot become nobody here.
constexpr int NotNobody = 100;
int AsNobody(const std::function<int()>& work)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
            ::_exit(NotNobody);
        ::_exit(work());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The fault the user nobody meets opening `port`: None when it opens.
int FaultOpeningAsNobody(const std::string& port)
{
    return AsNobody([&] {
        SerialPort opened;
        return opened.Open(port) ? 0 : static_cast<int>(opened.LastFault());
    });
}

// The error the user nobody meets opening `port` as any program does,
// without this program's lock: 0 when it opens.
int ErrorOpeningAsNobody(const std::string& port)
{
    return AsNobody([&] {
        const int fd = ::open(port.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return errno;
        ::close(fd);
        return 0;
    });
}

// A window reading simulate's port, as the user nobody, in a child that
// holds the port open until it is killed.
class Reader {
public:
    explicit Reader(const std::string& port)
    {
        int told[2];
        if (::pipe(told) != 0)
            return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(told[0]);
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                ::_exit(NotNobody);
            SerialPort opened;
            if (!opened.Open(port))
                ::_exit(static_cast<int>(opened.LastFault()));
            const char yes = 'y';
            if (::write(told[1], &yes, 1) != 1)
                ::_exit(1);
            for (;;)
                ::pause();
        }
        ::close(told[1]);
        // Opened when it says so; otherwise its exit status says why not.
        constexpr int AnswerWithin = 60000;  // ms: a generous minute
        pollfd wait{told[0], POLLIN, 0};
        char answer = 0;
        opened_ = ::poll(&wait, 1, AnswerWithin) > 0 && ::read(told[0], &answer, 1) == 1 && answer == 'y';
        ::close(told[0]);
        if (!opened_ && child_ > 0) {
            int status = 0;
            ::waitpid(child_, &status, 0);
            fault_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            child_ = -1;
        }
    }
    ~Reader() { Kill(); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    bool Opened() const { return opened_; }
    int Fault() const { return fault_; }
    // SIGKILL: the port stays as the reader left it, unclosed by itself.
    void Kill()
    {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        child_ = -1;
    }

private:
    pid_t child_ = -1;
    bool opened_ = false;
    int fault_ = -1;
};

// A window killed while it read simulate's port (no close of its own) frees
// the port for the window started again, as a real port is freed at its
// last close: simulate, which holds its own end of the port, lifts the
// dead reader's exclusive hold. A live reader's hold stays: a second
// reader meanwhile is told the port is busy. Whether simulate waits in a
// full port (--fast) or writes at the tape's pace.
TEST(CliSimulate, APortWhoseReaderWasKilledOpensAgain)
{
    const TempFolder folder;
    const std::string link = folder.Path("reelwise-sensor");
    for (const char* pace : {"", " --fast"}) {
        SCOPED_TRACE(pace);
        Piped simulate("simulate --seconds 3600 --speed 38.10 --pty " + link + pace);
        ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(link); }));
        const std::string port = std::filesystem::read_symlink(link).string();
        // The port is made for the user who runs simulate: here root's.
        ASSERT_EQ(::chmod(port.c_str(), 0666), 0);
        Reader first(link);
        if (first.Fault() == NotNobody)
            GTEST_SKIP() << "cannot become the user nobody here";
        ASSERT_TRUE(first.Opened()) << first.Fault();
        // simulate runs on, its tape started by the reader: some 256 bytes
        // of lines later (most of a second at 38.10 cm/s, several of
        // simulate's looks at the port), the reader's hold is still whole.
        const int watch = ::open(port.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);  // as root, past the hold
        ASSERT_GE(watch, 0);
        int waiting = 0;
        // Each wait ends well within the test's time limit, so that a step
        // that never comes is named rather than timed out.
        EXPECT_TRUE(WaitFor([&] { return ::ioctl(watch, FIONREAD, &waiting) == 0 && waiting >= 256; },
                            std::chrono::seconds(15)))
            << waiting << " bytes waiting";
        ::close(watch);
        EXPECT_EQ(ErrorOpeningAsNobody(link), EBUSY);  // held, not merely locked
        EXPECT_EQ(FaultOpeningAsNobody(link), static_cast<int>(SerialPort::Fault::Busy));
        first.Kill();
        EXPECT_TRUE(WaitFor([&] { return FaultOpeningAsNobody(link) == static_cast<int>(SerialPort::Fault::None); },
                            std::chrono::seconds(20)))
            << FaultOpeningAsNobody(link);
        ::kill(simulate.Child(), SIGTERM);
        EXPECT_EQ(simulate.Ended(std::chrono::seconds(15)), 0) << simulate.err;
    }
}

// A command line as the program sends it: its checksum the XOR of every
// byte before the '*', in two hex digits.
std::string Checksummed(const std::string& text)
{
    unsigned sum = 0;
    for (const char c : text)
        sum ^= static_cast<unsigned char>(c);
    const char* hex = "0123456789ABCDEF";
    return text + "*" + hex[(sum >> 4) & 0xF] + hex[sum & 0xF];
}

// simulate --deck: a deck that the port's reader drives. Its commands are
// answered in their order on the port among the counts, a wind moves the
// count while beats come, and a program that falls silent after a key
// finds the deck stopped and is told so.
TEST(CliSimulate, ADeckTheReaderDrives)
{
    const TempFolder folder;
    const std::string link = folder.Path("reelwise-deck");
    Piped simulate("simulate --deck light --pty " + link);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(link); }));
    SerialPort port;
    ASSERT_TRUE(port.Open(link)) << port.Reason();

    std::string text;
    std::vector<std::string> said;
    int64_t count = 0;
    const auto pump = [&] {
        char bytes[4096];
        const int64_t got = port.Read(bytes, sizeof bytes, std::chrono::milliseconds(50));
        if (got > 0)
            text.append(bytes, static_cast<size_t>(got));
        for (size_t end; (end = text.find("\r\n")) != std::string::npos; text.erase(0, end + 2)) {
            const std::string line = text.substr(0, end);
            if (line.rfind('!', 0) == 0)
                said.push_back(line);
            else if (!line.empty() && (std::isdigit(static_cast<unsigned char>(line[0])) || line[0] == '-'))
                count = std::stoll(line.substr(0, line.find(',')));
        }
    };
    int seq = 1;
    const auto send = [&](const std::string& body) {
        EXPECT_TRUE(port.Write(Checksummed("!" + std::to_string(seq++) + "," + body) + "\n"));
    };
    // Reads for up to a generous half minute until `done`, beating every
    // 200 ms so that the board's watch (1 s) never ends the drive.
    auto lastBeat = std::chrono::steady_clock::now();
    const auto readWhileBeating = [&](const std::function<bool()>& done, bool beat) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            pump();
            if (beat && std::chrono::steady_clock::now() - lastBeat >= std::chrono::milliseconds(200)) {
                send("beat");
                lastBeat = std::chrono::steady_clock::now();
            }
        }
        return done();
    };
    const auto saidHas = [&](const std::string& line) {
        return std::find(said.begin(), said.end(), Checksummed(line)) != said.end();
    };

    send("deck,100,0,0");
    send("fwd");
    // 300 events are 1.8 m of tape: a second or so of a 7" reel's wind.
    ASSERT_TRUE(readWhileBeating([&] { return count >= 300; }, true)) << count;
    send("stop");
    send("free");
    const int freed = seq - 1;
    ASSERT_TRUE(readWhileBeating([&] { return saidHas("!ok," + std::to_string(freed)); }, false));
    ASSERT_EQ(said.size(), static_cast<size_t>(freed));
    for (int i = 0; i < freed; ++i)
        EXPECT_EQ(said[static_cast<size_t>(i)], Checksummed("!ok," + std::to_string(i + 1)));
    send("rewind");
    EXPECT_TRUE(readWhileBeating([&] { return saidHas("!no," + std::to_string(seq - 1) + ",verb"); }, false));

    // A key, then silence: the board stops the deck after its second.
    send("back");
    EXPECT_TRUE(readWhileBeating([&] { return saidHas("!halt,silent"); }, false)) << said.back();
    port.Close();
    ::kill(simulate.Child(), SIGINT);
    EXPECT_EQ(simulate.Ended(), 0) << simulate.err;
    EXPECT_FALSE(std::filesystem::exists(link));
}


// reelwise-cli drive, as a user drives a deck: the simulated light deck on
// a pseudo-terminal, driven to a place and back, each landing within the
// tolerance of one event and said; its progress on standard error.
TEST(CliDrive, GoesToAPlaceAndBack)
{
    const TempFolder folder;
    const std::string link = folder.Path("reelwise-deck");
    Piped simulate("simulate --deck light --pty " + link);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(link); }));
    for (const char* metres : {"30", "-12.5"}) {
        Piped drive(std::string("drive ") + link + " --to-metres " + metres);
        EXPECT_EQ(drive.Ended(std::chrono::minutes(2)), 0) << metres << "\n" << drive.err;
        EXPECT_NE(drive.err.find("winding: "), std::string::npos) << drive.err;
        const size_t landed = drive.err.rfind("landed ");
        ASSERT_NE(landed, std::string::npos) << drive.err;
        const std::string landing = drive.err.substr(landed, drive.err.find('\n', landed) - landed);
        EXPECT_TRUE(landing.starts_with("landed on the target") || landing.starts_with("landed 1 event ("))
            << landing;
    }
    ::kill(simulate.Child(), SIGINT);
    EXPECT_EQ(simulate.Ended(), 0) << simulate.err;
}

// The tape's end as the supply reel measures it, less the deck's margin:
// the simulated deck, 40 m from the end of its 540 m, says where its tape
// came to stand. The reel's sensor has measured nothing when the drive
// begins: the wind aims once it has.
TEST(CliDrive, GoesToTheTapesEndLessItsMargin)
{
    const TempFolder folder;
    const std::string link = folder.Path("reelwise-deck");
    Piped simulate("simulate --deck light --played 500 --pty " + link);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(link); }));
    Piped drive("drive " + link + " --to-end");
    EXPECT_EQ(drive.Ended(std::chrono::minutes(2)), 0) << drive.err;
    EXPECT_NE(drive.err.find("landed "), std::string::npos) << drive.err;
    ::kill(simulate.Child(), SIGINT);
    EXPECT_EQ(simulate.Ended(), 0) << simulate.err;
    const size_t at = simulate.err.find(" m before its end, standing");
    ASSERT_NE(at, std::string::npos) << simulate.err;
    const size_t from = simulate.err.rfind(", ", at);
    const double beforeEnd = std::stod(simulate.err.substr(from + 2, at - from - 2));
    // The reel's figure holds to a metre or so; the margin is 5 m, less
    // than a fast wind's coast: the wind stops early and plays into it.
    EXPECT_NEAR(beforeEnd, 5.0, 1.5) << simulate.err;
}

// The counts of `listen` on a port: a row each time the count moved.
struct Listened {
    std::vector<std::pair<double, int64_t>> rows;  // arrival (s), events
    // No count moved after `seconds` of listening.
    bool StillAfter(double seconds) const
    {
        return std::none_of(rows.begin(), rows.end(), [&](const auto& row) { return row.first > seconds; });
    }
};

// A drive that ends in the middle of a wind leaves the deck stopped: by
// the program's own stop on Ctrl+C, and by the board's watch when the
// program is killed and can say nothing.
TEST(CliDrive, AnEndMidWindLeavesTheDeckStopped)
{
    const TempFolder folder;
    const std::string link = folder.Path("reelwise-deck");
    Piped simulate("simulate --deck light --pty " + link);
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(link); }));
    for (const int signal : {SIGINT, SIGKILL}) {
        Piped drive(std::string("drive ") + link + " --to-metres 400");
        ASSERT_TRUE(drive.ErrorHolds("winding: ")) << drive.err;
        ASSERT_TRUE(drive.ErrorHolds("about ")) << drive.err;  // at speed: the wind's time is known
        ::kill(drive.Child(), signal);
        const int status = drive.Ended();
        if (signal == SIGINT) {
            EXPECT_EQ(status, 1);
            EXPECT_NE(drive.err.find("stopped by the user: the deck is stopped"), std::string::npos) << drive.err;
        }
        // The deck brakes within 2 s of its stop, and the board stops it a
        // second after the program fell silent: no count moves after 4 s of
        // listening, of 6.
        const Answer heard = Ask({"--csv", "listen", link, "--seconds", "6"});
        Listened listened;
        std::istringstream rows(heard.out);
        std::string row;
        std::getline(rows, row);  // the header
        while (std::getline(rows, row)) {
            std::istringstream cells(row);
            std::string arrival, count, events;
            std::getline(cells, arrival, ',');
            std::getline(cells, count, ',');
            std::getline(cells, events, ',');
            listened.rows.emplace_back(std::stod(arrival), std::stoll(events));
        }
        EXPECT_TRUE(listened.StillAfter(4)) << "after signal " << signal << ": " << listened.rows.size() << " rows\n"
                                          << heard.out << heard.err;
    }
    ::kill(simulate.Child(), SIGINT);
    EXPECT_EQ(simulate.Ended(), 0) << simulate.err;
}

// What the command line cannot take is said, with status 2, before any
// port is opened.
TEST(CliDrive, RefusesWhatItCannotTake)
{
    const struct {
        std::vector<std::string> arguments;
        const char* said;
    } cases[] = {
        {{"drive", "/dev/null"}, "give one of --to-count, --to-metres, --to-time, --to-end or --key"},
        {{"drive", "/dev/null", "--to-count", "5", "--key", "stop"}, "give one of"},
        {{"drive", "/dev/null", "--to-end", "--to-metres", "5"}, "give one of"},
        {{"drive", "/dev/null", "--to-end", "--hub", "9"}, "--hub: '9' is no "},
        {{"drive", "/dev/null", "--key", "record"}, "--key: 'record' is none of stop, play, pause, fwd, back"},
        {{"drive", "/dev/null", "--to-count", "5", "--then", "rewind"}, "--then: 'rewind' is neither stand nor play"},
        {{"drive", "/dev/null", "--to-count", "5", "--deck", "wurlitzer"}, "--deck: 'wurlitzer' is no deck's kind"},
        {{"drive", "/dev/null", "--to-count", "5", "--set", "PulseMs=5"}, "--set PulseMs: "},
        {{"drive", "/dev/null", "--to-count", "5", "--set", "PulseMs"}, "--set: 'PulseMs' is no KEY=VALUE"},
        {{"drive", "/dev/null", "--to-count", "5", "--set", "PulseMs=50", "--set", "Held=2"}, "--set Held: "},
        {{"drive", "/dev/null", "--to-count", "5", "--then", "play", "--then", "stand"}, "--then is given more than once"},
        {{"drive", "/dev/null", "--to-metres", "0"}, "--to-metres"},
    };
    for (const auto& [arguments, said] : cases) {
        const Answer answer = Ask(arguments);
        EXPECT_EQ(answer.status, 2) << arguments.back();
        EXPECT_NE(answer.err.find(said), std::string::npos) << answer.err;
    }
    const Answer listed = Ask({"drive", "/dev/null", "--deck", "list"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_FALSE(listed.out.empty());
}

}  // namespace
}  // namespace reelwise
