// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// listen: the counter along with a roller sensor on a port, a row per count
// the board sends, as the window counts it, with the tape's speed as the
// meter measures it at that count.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/CommandLineValues.h"
#include "cli/InterruptRequest.h"
#include "cli/Printable.h"
#include "cli/Sheet.h"
#include "display/CounterDisplay.h"
#include "files/FileReadBuffer.h"
#include "sensor/SensorReader.h"
#include "deck/TapeDeck.h"
#include "sensor/SensorSession.h"
#include "tape/TapeTexts.h"

namespace reelwise {
namespace {

using Clock = std::chrono::steady_clock;
// The longest wait for bytes: the latest a stop (its time, Ctrl+C) is seen.
constexpr std::chrono::milliseconds RoundWait{100};

// Seconds since the start, to the millisecond: "12.345".
std::string Seconds(Clock::duration since)
{
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
    char text[32];
    std::snprintf(text, sizeof text, "%lld.%03lld", static_cast<long long>(milliseconds / 1000),
                  static_cast<long long>(milliseconds % 1000));
    return text;
}

class ListenCommand : public Command {
public:
    void AddOptions(CLI::App& command) override
    {
        command.add_option("port", port_, "The sensor's port: /dev/ttyACM0, COM3, - for standard input")
            ->type_name("PORT")
            ->required();
        AddValue(command, "--baud", baud_, "N", "The port's baud rate (115200)");
        AddValue(command, "--rows", rows_, "N", "Stop after N rows");
        AddValue(command, "--seconds", seconds_, "S", "Stop after S seconds");
        command.add_flag("--wait", wait_, "Wait for a port that is not there or went away");
        AddValue(command, "--window", window_, "S", "Measure the speed over the last S seconds (10)");
        AddValue(command, "--hub", hub_, "MM", "With a reel sensor: the supply reel's hub across (60)");
    }

    int Run(const CommandContext& c) override
    {
        const int64_t maxRows = rows_.empty() ? -1 : ParseCount(rows_, "--rows");
        const int64_t maxSeconds = seconds_.empty() ? -1 : ParseCount(seconds_, "--seconds");
        const int baud = ParseBaud(baud_);
        if (!window_.empty()) {
            const std::optional<int64_t> milliseconds = ParseDecimal(window_, 3);
            if (!milliseconds || *milliseconds < 500 || *milliseconds > 3600000)
                throw UsageError("--window: '" + window_ + "' is no time from 0.5 to 3600 seconds");
            deck_.ChooseMeterWindow(static_cast<double>(*milliseconds) / 1000);
        }
        if (!hub_.empty())
            deck_.ChooseHub(ParseHubOption(hub_), true);
        // The start's figures, and its reading in the mode asked for.
        deck_.RestoreCounter(c.start);
        deck_.Recount(c.mode);
        context_ = &c;
        started_ = Clock::now();
        const auto due = [&] {
            return (maxRows >= 0 && rowsWritten_ >= maxRows) ||
                   (maxSeconds >= 0 && Clock::now() - started_ >= std::chrono::seconds(maxSeconds));
        };
        Sheet sheet(c.out, c.csv,
                    {"arrival", "count", "events", "metrage", "raw_time", "time", "speed", "deviation", "uncertainty",
                     "motion"});
        sheet_ = &sheet;
        Deliver();  // the header, for a reader at the other end of a pipe
        const InterruptRequest interrupt;
        int status = port_ == "-" ? ListenToInput(interrupt, due) : ListenToPort(baud, interrupt, due);
        Deliver();
        std::ostream& summary = c.csv ? c.err : c.out;
        summary << counts_ << (counts_ == 1 ? " count" : " counts") << " read, " << skipped_
                << (skipped_ == 1 ? " line" : " lines") << " skipped\n";
        // With a reel sensor, what the supply reel told, and its slips.
        if (deck_.Reel().Present()) {
            summary << "the tape that remains: " << ReelLine(deck_.ReelRemaining(), counter_.FSpeed)
                    << "\nslips: " << ReelFaultsText(deck_.Reel().Faults()) << "\n";
        }
        // Written before the end: a console closed on Windows ends the
        // program as soon as this command is done.
        c.out.flush();
        c.err.flush();
        return status;
    }

private:
    template <class Due>
    int ListenToPort(int baud, const InterruptRequest& interrupt, Due due)
    {
        SensorSession session(port_, baud);
        while (!interrupt.Requested() && !due()) {
            SensorSession::Round round;
            session.Poll(RoundWait, round);
            Take(round, due);
            const SensorSession::State state = session.CurrentState();
            if ((state == SensorSession::State::Failed || state == SensorSession::State::Unplugged) && !wait_) {
                Deliver();
                context_->err << "reelwise-cli: " << Printable(port_) << ": " << session.Reason() << "\n";
                return FailureStatus;
            }
        }
        return 0;
    }

    // A board's lines from standard input (a pipe from a board or from
    // simulate, a log), read as they come, each read's rows out at once.
    template <class Due>
    int ListenToInput(const InterruptRequest& interrupt, Due due)
    {
        SensorReader reader;
        std::streambuf& input = *context_->in.rdbuf();
        // A live pipe is waited on in turns, so that the time and Ctrl+C
        // are seen while it is quiet; a stream in memory has all at once.
        auto* live = dynamic_cast<FileReadBuffer*>(&input);
        char bytes[64 * 1024];
        while (!interrupt.Requested() && !due()) {
            if (live != nullptr && !live->WaitForBytes(static_cast<int>(RoundWait.count())))
                continue;
            if (input.sgetc() == std::streambuf::traits_type::eof())
                break;
            const std::streamsize ready = std::min<std::streamsize>(input.in_avail(), sizeof bytes);
            const std::streamsize got = input.sgetn(bytes, std::max<std::streamsize>(ready, 1));
            SensorReader::Round round;
            reader.Feed(std::string_view(bytes, static_cast<size_t>(got)), round, Clock::now());
            Take(round, due);
        }
        return 0;
    }

    // The counts of a round, each a row; the rows leave at the round's end,
    // so that a person watching, a log and a reading program see them as
    // they come, while a fast pipe still writes in large pieces.
    template <class Due>
    void Take(const SensorReader::Round& round, Due due)
    {
        skipped_ += round.skipped;
        const std::string arrival = Seconds(Clock::now() - started_);
        if (round.reconnected)
            deck_.RestartSensor();
        for (const SensorCount& count : round.counts) {
            if (due())
                break;
            ++counts_;
            deck_.TakeSensorCount(count, context_->mode);
            const CounterTexts texts = DisplayOf(counter_, context_->mode);
            std::vector<std::string> row = {arrival,       std::to_string(count.count), texts.events, texts.metrage,
                                            texts.rawTime, texts.time};
            const std::vector<std::string> speed = Measured(count);
            row.insert(row.end(), speed.begin(), speed.end());
            sheet_->Row(row);
            ++rowsWritten_;
        }
        if (!round.counts.empty())
            Deliver();
    }

    // The meter at a count: the tape's speed, its deviation from the
    // deck's speed it plays at and their uncertainty where measured, and
    // what the tape does.
    std::vector<std::string> Measured(const SensorCount& count) const
    {
        const SpeedReading reading = deck_.Speed(count.arrival);
        if (!reading.measured || reading.motion == TapeMotion::Standing)
            return {"", "", "", reading.motion == TapeMotion::Standing ? "standing" : "measuring"};
        const bool playing = reading.motion == TapeMotion::Playing;
        return {SpeedCentimetresText(reading.micrometresPerSecond),
                playing ? PercentText(reading.deviationPercent, true) : "",
                PercentText(reading.uncertaintyPercent, false), MotionText(reading.motion)};
    }

    void Deliver()
    {
        sheet_->Flush();
        context_->out.flush();
    }

    std::string port_, baud_, rows_, seconds_, window_, hub_;
    bool wait_ = false;
    const CommandContext* context_ = nullptr;
    Sheet* sheet_ = nullptr;
    // The counter and the tape beside it, moved by the board's counts as
    // the window's are.
    TapeDeck deck_;
    const Counter& counter_ = deck_.CounterState();
    Clock::time_point started_;
    int64_t counts_ = 0, skipped_ = 0, rowsWritten_ = 0;
};

}  // namespace

std::unique_ptr<Command> MakeListenCommand()
{
    return std::make_unique<ListenCommand>();
}

}  // namespace reelwise
