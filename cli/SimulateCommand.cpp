// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// simulate: the lines a roller sensor's board sends while a tape runs at the
// speed for a time or a length, forward or back, or while a simulated deck
// plays a script of a user's actions: a sensor without hardware, to
// standard output, a port, or a pseudo-terminal of its own.
#include <CLI/CLI.hpp>

#include <chrono>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "cli/Command.h"
#include "cli/CommandLineValues.h"
#include "cli/InterruptRequest.h"
#include "cli/Printable.h"
#include "files/WholeFile.h"
#include "sensor/SerialPort.h"
#include "sensor/VirtualPort.h"
#include "sim/BoardRemote.h"
#include "sim/Deck.h"
#include "sim/DeckKinds.h"
#include "sim/ScenarioRun.h"
#include "tape/PackGeometry.h"
#include "tape/SimulatedTape.h"
#include "tape/SupplyReel.h"

namespace reelwise {
namespace {

using Clock = std::chrono::steady_clock;

// Where the lines go: standard output, a port, or a pseudo-terminal.
// Where the lines go: standard output, a port, or a pseudo-terminal. A
// write waits while nobody reads, until `stop` asks to give up.
class LineSink {
public:
    virtual ~LineSink() = default;
    // Before the tape: false when stopped meanwhile.
    virtual bool Start(const StopRequest&) { return true; }
    virtual bool Write(const std::string& bytes, const StopRequest& stop) = 0;
    // What the reader wrote back (commands to the board), waiting up to
    // `timeout`: the bytes' count, 0 for none, -1 where the way out cannot
    // be read.
    virtual int64_t Read(char*, size_t, std::chrono::milliseconds) { return -1; }
    // The end: the lines written reach the reader before the sink closes.
    virtual void Finish(const StopRequest&) {}
    virtual std::string Reason() const = 0;
};

class OutputSink : public LineSink {
public:
    explicit OutputSink(std::ostream& out) : out_(out) {}
    bool Write(const std::string& bytes, const StopRequest&) override
    {
        out_.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out_.flush();  // a reader at the other end of a pipe gets them now
        return static_cast<bool>(out_);
    }
    std::string Reason() const override { return "standard output refused the lines"; }

private:
    std::ostream& out_;
};

// A serial port or a pseudo-terminal of its own, opened by the caller.
template <class Port>
class PortSink : public LineSink {
public:
    bool Write(const std::string& bytes, const StopRequest& stop) override { return port.Write(bytes, stop); }
    int64_t Read(char* data, size_t size, std::chrono::milliseconds timeout) override
    {
        return port.Read(data, size, timeout);
    }
    std::string Reason() const override { return port.Reason(); }

    Port port;
};

// A pseudo-terminal throws away what its reader has not read when it
// closes: the end waits while the reader reads.
// Its tape starts when a reader has opened it (what a reader's open finds
// waiting is thrown away, as a real port's old bytes are), so that the
// reader counts the whole tape: the board's start note waits for it.
class PseudoTerminalSink : public PortSink<VirtualPort> {
public:
    bool Start(const StopRequest& stop) override
    {
        if (!port.Write(StartNote, stop) || !port.Drain(std::chrono::hours(24 * 365), stop))
            return false;
        // The line end that a reader's first line waits for.
        return port.Write("\r\n", stop);
    }
    void Finish(const StopRequest& stop) override { port.Drain(ReaderIdle, stop); }

private:
    static constexpr const char* StartNote = "# reelwise simulate\r\n";
    static constexpr std::chrono::milliseconds ReaderIdle{2000};
};

class SimulateCommand : public Command {
public:
    void AddOptions(CLI::App& command) override
    {
        AddValue(command, "--seconds", seconds_, "S", "Run for S seconds of tape (60)");
        AddValue(command, "--metres", metres_, "M", "Run for M metres of tape instead");
        AddValue(command, "--played", played_, "M", "With --deck: the tape stands M metres from its start (0)");
        command.add_flag("--back", back_, "Run the tape back (rewind)");
        AddValue(command, "--start", start_, "N", "The board's count at the start (0)");
        AddValue(command, "--rate", rate_, "N", "At most N lines a second (1300)");
        AddValue(command, "--to", to_, "PORT", "Write to this serial port");
        AddValue(command, "--pty", pty_, "NAME", "Write to a pseudo-terminal of its own, linked\nas NAME, for reelwise --sensor NAME (POSIX)");
        AddValue(command, "--baud", baud_, "N", "The port's baud rate (115200)");
        command.add_flag("--fast", fast_, "Write at once, not as the tape runs");
        AddValue(command, "--drift", drift_, "PERCENT", "Run the tape PERCENT off the speed: -1.5, +0.5 (0)");
        command.add_flag("--timestamps", timestamps_, "Send the board's time with each count:\ncount,microseconds");
        AddValue(command, "--thickness", thickness_, "UM",
                 "Wind the tape off a supply reel with a reel\nsensor: its thickness, 5 to 100 um (18, 26,\n35, 52); "
                 "the lines are\ncount,microseconds,reel_turns");
        AddValue(command, "--hub", hub_, "MM", "The supply reel's hub across (60)");
        AddValue(command, "--pack", pack_, "M", "Metres of tape on the supply reel at the\nstart (a full 7\" reel's)");
        AddValue(command, "--slip-at", slipAt_, "M", "The roller slips M metres into the run:\n10 cm of tape pass it uncounted");
        AddValue(command, "--do", do_, "ACTIONS",
                 "Play a deck through a user's actions instead:\n\"play 300, stop, back 5, play 120, forward to\nthe end\" "
                 "(play, pause, stop, forward, back;\nseconds, 'to the end', or a stop until the\ntape stands)");
        AddValue(command, "--script", script_, "FILE", "The actions of --do, read from FILE");
        AddValue(command, "--deck", deck_, "KIND",
                 "A deck that the reader drives: light (7\" reels,\n5 m/s) or heavy (10.5\" reels, 9 m/s). It takes\n"
                 "the board's commands on the port (--to or\n--pty) and answers them; --seconds ends it");
    }

    int Run(const CommandContext& c) override
    {
        if (!seconds_.empty() && !metres_.empty())
            throw UsageError("give one of --seconds and --metres");
        if (!to_.empty() && !pty_.empty())
            throw UsageError("give one of --to and --pty");
        const int64_t rate = rate_.empty() ? 1300 : ParseCount(rate_, "--rate");
        const int baud = ParseBaud(baud_);
        const int64_t start = start_.empty() ? 0 : ParseWholeCount(start_, "--start");
        const double drift = ParseDrift(drift_);
        if (!deck_.empty())
            return RunDeck(c, rate, baud, start, drift);
        if (!played_.empty())
            throw UsageError("--played places a --deck's tape: give --deck");
        if (!do_.empty() || !script_.empty())
            return RunScript(c, rate, baud, start, drift);
        // The tape's length in micrometres: the speed the tape runs at
        // (10 um/s, off by the drift) times the time.
        const SimulatedTape runner(c.start, 0, c.start.FSpeed, drift, back_, start);
        int64_t length = 0;
        if (!metres_.empty()) {
            length = ParseMetres(metres_);
        } else {
            const int64_t seconds = seconds_.empty() ? 60 : ParseCount(seconds_, "--seconds");
            const double metrage = static_cast<double>(seconds) * runner.MicrometresPerSecond();
            if (!(metrage < 0x1p62))
                throw UsageError("--seconds: '" + seconds_ + "' is more tape than a counter counts");
            length = static_cast<int64_t>(metrage);
        }
        SimulatedTape tape(c.start, length, c.start.FSpeed, drift, back_, start);
        const bool reel = !thickness_.empty();
        if (!reel && (!hub_.empty() || !pack_.empty()))
            throw UsageError("--hub and --pack describe the supply reel: give its --thickness too");
        if (reel)
            tape.SetPack(ParsePack(thickness_));
        if (!slipAt_.empty())
            tape.SetSlip({ParseMetres(slipAt_, "--slip-at"), SlipLength});
        // Taken up before the port exists: whoever sees its link may stop
        // the tape at once, and the link must go with it.
        const InterruptRequest interrupt;
        const StopRequest stop = [&interrupt] { return interrupt.Requested(); };
        int status = 0;
        const std::unique_ptr<LineSink> sink = StartSink(c, baud, stop, status);
        if (!sink)
            return status;
        const Clock::time_point began = Clock::now();
        std::string lines;
        std::optional<int64_t> last;
        uint32_t turns = 0;
        const auto line = [&](int64_t count, uint32_t micros) {
            lines += std::to_string(count);
            if (timestamps_ || reel)
                lines += "," + std::to_string(micros);
            if (reel)
                lines += "," + std::to_string(turns);
            lines += "\r\n";
            last = count;
        };
        // A line each tick of the rate cap, where the count moved: the
        // tape's metrage at the tick, as events of the roller; with the
        // board's time, that of the count's edge. A reel's pulse sends a
        // line of its own at once, with the count and the time of the pulse.
        for (int64_t tick = 0; !interrupt.Requested(); ++tick) {
            const double seconds = static_cast<double>(tick) / static_cast<double>(rate);
            for (const uint32_t now = reel ? *tape.ReelTurnsAt(seconds) : 0; turns != now;) {
                const double pulse = tape.PulseSeconds(++turns);
                line(tape.CountAt(pulse), SimulatedTape::Microseconds(pulse));
            }
            const int64_t count = tape.CountAt(seconds);
            if (!last || *last != count)
                line(count, tape.EdgeMicrosecondsAt(seconds));
            const bool done = tape.MetrageAt(seconds) >= length;
            if (const std::optional<int> ended = Flush(c, *sink, stop, began, seconds, lines, done))
                return *ended;
            if (done)
                break;
        }
        sink->Finish(stop);
        return 0;
    }

private:
    static constexpr int64_t SlipLength = 100000;  // micrometres
    // A script's deck is run and its lines written this much at a time (s).
    static constexpr double ScriptChunk = 0.05;
    // A driven deck runs this much at a time (s): a command waits no longer
    // than this, as a board's loop takes it.
    static constexpr double DeckChunk = 0.005;

    // The actions of --do or --script.
    std::vector<sim::ScenarioAction> ReadScript(const CommandContext& c) const
    {
        if (!do_.empty() && !script_.empty())
            throw UsageError("give one of --do and --script");
        if (!seconds_.empty() || !metres_.empty() || back_ || !slipAt_.empty())
            throw UsageError("--do and --script play their own actions: leave out --seconds, --metres, --back and --slip-at");
        const char* option = do_.empty() ? "--script" : "--do";
        std::string text = do_;
        if (!script_.empty()) {
            const std::optional<std::string> file = ReadWholeFile(script_, c.files);
            if (!file)
                throw UsageError("--script: '" + script_ + "' does not exist");
            text = *file;
        }
        const sim::Scenario scenario = sim::ParseScenario(text);
        if (!scenario.error.empty())
            throw UsageError(std::string(option) + ": " + scenario.error);
        return scenario.actions;
    }

    // A deck played through the script: the counter's roller and speed, a
    // supply reel as --thickness, --hub and --pack describe it (a reel
    // sensor with --thickness; by default a full 7" reel of 35 um tape),
    // the board's link at --rate lines a second. Its lines are written as
    // they arrive, or at once with --fast.
    int RunScript(const CommandContext& c, int64_t rate, int baud, int64_t start, double drift)
    {
        const std::vector<sim::ScenarioAction> actions = ReadScript(c);
        if (c.start.FDiameter == 0 || c.start.FSpeed <= 0)
            throw UsageError("a deck needs a roller's diameter and a speed above 0");
        const bool reel = !thickness_.empty();
        sim::Deck::Settings settings;
        settings.transport.nominalSpeed = static_cast<double>(c.start.FSpeed) * 10;  // 10 um/s
        settings.transport.driftPercent = drift;
        settings.roller.diameter = c.start.FDiameter;
        settings.board.linesPerSecond = static_cast<double>(rate);
        settings.board.startCount = start;
        settings.board.reelSensor = reel;
        const SimulatedPack pack = ParsePack(reel ? thickness_ : "35");
        settings.supply.pitch = pack.thickness;
        settings.supply.hubDiameter = pack.hubDiameter;
        settings.supply.length = static_cast<double>(pack.length);
        settings.takeupHubDiameter = pack.hubDiameter;
        sim::Deck deck(settings);
        sim::ScenarioRun run(deck, actions);

        const InterruptRequest interrupt;
        const StopRequest stop = [&interrupt] { return interrupt.Requested(); };
        int status = 0;
        const std::unique_ptr<LineSink> sink = StartSink(c, baud, stop, status);
        if (!sink)
            return status;
        const Clock::time_point began = Clock::now();
        std::string lines;
        const auto write = [&](const sim::SimulatedLine& line) {
            lines += sim::LineText(line, timestamps_ || reel, reel);
        };
        // After the last action, the lines on their way still arrive.
        const double tail = settings.board.latencyHigh + 1 / settings.board.linesPerSecond;
        std::optional<double> end;
        for (double seconds = ScriptChunk; !interrupt.Requested(); seconds += ScriptChunk) {
            if (end)
                seconds = std::min(seconds, *end);
            run.RunUntil(seconds, write);
            if (!end && run.Done())
                end = deck.Now() + tail;
            const bool done = end && deck.Now() >= *end;
            if (const std::optional<int> ended = Flush(c, *sink, stop, began, deck.Now(), lines, done))
                return *ended;
            if (done)
                break;
        }
        sink->Finish(stop);
        return 0;
    }

    // A deck of a kind that the reader drives: its tape wholly on the
    // supply reel at the start, its board's lines written as they arrive,
    // the commands read between them go to the board's side as they come,
    // its answers in its lines. It runs until Ctrl+C, or for --seconds.
    int RunDeck(const CommandContext& c, int64_t rate, int baud, int64_t start, double drift)
    {
        if (!do_.empty() || !script_.empty() || !metres_.empty() || back_ || !slipAt_.empty() || !thickness_.empty() ||
            !hub_.empty() || !pack_.empty() || fast_)
            throw UsageError("--deck runs a deck of its own, driven by the port's reader: leave out --do, --script, "
                             "--metres, --back, --slip-at, --thickness, --hub, --pack and --fast");
        std::optional<sim::Deck::Settings> kind = sim::DeckKind(deck_);
        if (!kind)
            throw UsageError("--deck: '" + deck_ + "' is no deck (light or heavy)");
        if (to_.empty() && pty_.empty())
            throw UsageError("--deck takes its commands on a port: give --to or --pty");
        // Until Ctrl+C: a run longer than any deck's.
        const double limit = seconds_.empty() ? std::numeric_limits<double>::infinity()
                                              : static_cast<double>(ParseCount(seconds_, "--seconds"));
        sim::Deck::Settings& settings = *kind;
        if (!played_.empty()) {
            const int64_t played = ParseMetres(played_, "--played");
            if (static_cast<double>(played) >= settings.supply.length)
                throw UsageError("--played: the " + deck_ + " deck's tape is " +
                                 std::to_string(std::llround(settings.supply.length / 1e6)) + " m long");
            settings.startPosition = static_cast<double>(played);
        }
        settings.transport.driftPercent = drift;
        settings.board.linesPerSecond = static_cast<double>(rate);
        settings.board.startCount = start;
        settings.board.quietNoteSeconds = 1;
        sim::Deck deck(settings);
        sim::BoardRemote remote(deck);

        const InterruptRequest interrupt;
        const StopRequest stop = [&interrupt] { return interrupt.Requested(); };
        int status = 0;
        const std::unique_ptr<LineSink> sink = StartSink(c, baud, stop, status);
        if (!sink)
            return status;
        const Clock::time_point began = Clock::now();
        std::string lines;
        const auto write = [&](const sim::SimulatedLine& line) { lines += sim::LineText(line, true, true); };
        char bytes[256];
        for (double seconds = DeckChunk; !interrupt.Requested(); seconds += DeckChunk) {
            // The commands that come while the deck's clock reaches `seconds`,
            // each taken as it comes.
            const Clock::time_point until =
                began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
            for (Clock::time_point now = Clock::now(); now < until; now = Clock::now()) {
                const auto wait = std::chrono::ceil<std::chrono::milliseconds>(until - now);
                const int64_t got = sink->Read(bytes, sizeof bytes, wait);
                if (got < 0) {
                    c.err << "reelwise-cli: " << Printable(sink->Reason()) << "\n";
                    return FailureStatus;
                }
                const double at = std::chrono::duration<double>(Clock::now() - began).count();
                remote.ReceiveBytes(std::string_view(bytes, static_cast<size_t>(got)), std::max(at, deck.Now()));
            }
            remote.Until(seconds);
            deck.RunUntil(seconds, write);
            if (!lines.empty() && !sink->Write(lines, stop)) {
                if (stop())
                    return 0;
                c.err << "reelwise-cli: " << Printable(sink->Reason()) << "\n";
                return FailureStatus;
            }
            lines.clear();
            if (seconds >= limit)
                break;
        }
        TellWhereTheTapeIs(c, deck.Truth(), settings.supply.length);
        return 0;
    }

    // Where a driven deck left its tape, which only the simulation knows:
    // "the simulated deck: the tape at 530.012 m of 540 m, 9.988 m before its end, standing".
    static void TellWhereTheTapeIs(const CommandContext& c, const sim::DeckTruth& truth, double length)
    {
        char text[160];
        std::snprintf(text, sizeof text, "the simulated deck: the tape at %.3f m of %.0f m, %.3f m before its end, %s\n",
                      truth.position / 1e6, length / 1e6, (length - truth.position) / 1e6,
                      truth.standing ? "standing" : "moving");
        c.err << text;
    }

    // The supply reel: its tape's thickness, its hub, and the tape on it
    // (by default a full 7" reel's: the pack's rim at 85 mm).
    SimulatedPack ParsePack(const std::string& thickness) const
    {
        SimulatedPack pack;
        const std::optional<int64_t> tenths = ParseDecimal(thickness, 1);
        if (!tenths || *tenths < 50 || *tenths > 1000)
            throw UsageError("--thickness: '" + thickness + "' is no thickness from 5 to 100 um");
        pack.thickness = static_cast<double>(*tenths) / 10;
        pack.hubDiameter = hub_.empty() ? DefaultHubDiameter : ParseHubOption(hub_);
        const double hub = pack.hubDiameter / 2.0, rim = std::max(85000.0, hub + 25000);
        pack.length = pack_.empty() ? static_cast<int64_t>(TapeOnPack(rim * rim, hub, pack.thickness))
                                    : ParseMetres(pack_, "--pack");
        return pack;
    }

    // A percent with a sign, within +-50: "-1.5", "+0.5", "0.25".
    static double ParseDrift(const std::string& text)
    {
        if (text.empty())
            return 0;
        const bool negative = text.front() == '-';
        const bool sign = negative || text.front() == '+';
        const std::optional<int64_t> thousandths = ParseDecimal(sign ? text.substr(1) : text, 3);
        if (!thousandths || *thousandths > 50000)
            throw UsageError("--drift: '" + text + "' is no percent from -50 to +50 with at most three decimals");
        return static_cast<double>(negative ? -*thousandths : *thousandths) / 1000;
    }

    // The lines' way out, open and with its reader; nothing where it failed
    // (said on c.err; `status` FailureStatus) or where a Ctrl+C came before
    // a reader did (`status` 0).
    std::unique_ptr<LineSink> StartSink(const CommandContext& c, int baud, const StopRequest& stop, int& status) const
    {
        std::string reason;
        std::unique_ptr<LineSink> sink = OpenSink(c, baud, reason);
        if (!sink) {
            c.err << "reelwise-cli: " << Printable(reason) << "\n";
            status = FailureStatus;
            return nullptr;
        }
        if (!sink->Start(stop)) {
            status = 0;
            return nullptr;
        }
        return sink;
    }

    // Writes the lines gathered once the tape's clock reaches `seconds`
    // from `began`; with --fast at once, in pieces of 64 KiB or at the end
    // (`done`). The exit status where the writing ends the run: 0 for a
    // Ctrl+C (the tape stops there), FailureStatus for a failed write.
    std::optional<int> Flush(const CommandContext& c, LineSink& sink, const StopRequest& stop, Clock::time_point began,
                             double seconds, std::string& lines, bool done) const
    {
        if (fast_ && lines.size() < 64 * 1024 && !done)
            return std::nullopt;
        if (!fast_)
            std::this_thread::sleep_until(
                began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds)));
        if (!lines.empty() && !sink.Write(lines, stop)) {
            if (stop())
                return 0;
            c.err << "reelwise-cli: " << Printable(sink.Reason()) << "\n";
            return FailureStatus;
        }
        lines.clear();
        return std::nullopt;
    }

    // The lines' way out, or nothing with the reason.
    std::unique_ptr<LineSink> OpenSink(const CommandContext& c, int baud, std::string& reason) const
    {
        if (!to_.empty()) {
            auto sink = std::make_unique<PortSink<SerialPort>>();
            if (!sink->port.Open(to_, baud)) {
                reason = to_ + ": " + sink->Reason();
                return nullptr;
            }
            return sink;
        }
        if (!pty_.empty()) {
            auto sink = std::make_unique<PseudoTerminalSink>();
            if (!sink->port.Open(pty_)) {
                reason = sink->Reason();
                return nullptr;
            }
            c.err << "reelwise-cli: the board's lines go to " << Printable(pty_)
                  << "; open it with reelwise --sensor " << Printable(pty_) << " (the tape starts then)\n";
            return sink;
        }
        return std::make_unique<OutputSink>(c.out);
    }

    std::string deck_, seconds_, metres_, played_, start_, rate_, to_, pty_, baud_, drift_, thickness_, hub_, pack_, slipAt_, do_, script_;
    bool back_ = false, fast_ = false, timestamps_ = false;
};

}  // namespace

std::unique_ptr<Command> MakeSimulateCommand()
{
    return std::make_unique<SimulateCommand>();
}

}  // namespace reelwise
