// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// listen: the counter along with a roller sensor on a port, a row per count
// the board sends, as the window counts it.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "cli/Command.h"
#include "cli/CommandLineValues.h"
#include "cli/InterruptRequest.h"
#include "cli/Printable.h"
#include "cli/Sheet.h"
#include "display/CounterDisplay.h"
#include "files/FileReadBuffer.h"
#include "sensor/SensorCounter.h"
#include "sensor/SensorLine.h"
#include "sensor/SensorSession.h"

namespace reelwise {
namespace {

using Clock = std::chrono::steady_clock;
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
    }

    int Run(const CommandContext& c) override
    {
        const int64_t maxRows = rows_.empty() ? -1 : ParseCount(rows_, "--rows");
        const int64_t maxSeconds = seconds_.empty() ? -1 : ParseCount(seconds_, "--seconds");
        const int64_t baud = baud_.empty() ? SerialPort::DefaultBaud : ParseCount(baud_, "--baud");
        if (baud > 4'000'000)
            throw UsageError("--baud: '" + baud_ + "' is no baud rate");
        counter_ = c.start;
        context_ = &c;
        started_ = Clock::now();
        const auto due = [&] {
            return (maxRows >= 0 && rowsWritten_ >= maxRows) ||
                   (maxSeconds >= 0 && Clock::now() - started_ >= std::chrono::seconds(maxSeconds));
        };
        Sheet sheet(c.out, c.csv, {"arrival", "count", "events", "metrage", "raw_time", "time"});
        sheet_ = &sheet;
        const InterruptRequest interrupt;
        int status = port_ == "-" ? ListenToInput(interrupt, due) : ListenToPort(static_cast<int>(baud), interrupt, due);
        sheet.Flush();
        std::ostream& summary = c.csv ? c.err : c.out;
        summary << counts_ << (counts_ == 1 ? " count" : " counts") << " read, " << skipped_
                << (skipped_ == 1 ? " line" : " lines") << " skipped\n";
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
            if (round.reconnected)
                sensor_.Restart();
            Take(round.counts, round.skipped, due);
            const SensorSession::State state = session.CurrentState();
            if ((state == SensorSession::State::Failed || state == SensorSession::State::Unplugged) && !wait_) {
                sheet_->Flush();
                context_->err << "reelwise-cli: " << Printable(port_) << ": " << session.Reason() << "\n";
                return FailureStatus;
            }
        }
        return 0;
    }

    // A board's lines from standard input (a log, simulate's output).
    template <class Due>
    int ListenToInput(const InterruptRequest& interrupt, Due due)
    {
        std::vector<int64_t> counts;
        int64_t skipped = 0;
        SensorLineSplitter splitter(
            [&](std::string_view text) {
                const SensorLine line = ParseSensorLine(text);
                if (line.kind == SensorLine::Kind::Count)
                    counts.push_back(line.count);
                else if (line.kind == SensorLine::Kind::Skipped)
                    ++skipped;
            },
            [&] { ++skipped; });
        std::streambuf& input = *context_->in.rdbuf();
        char bytes[64 * 1024];
        while (!interrupt.Requested() && !due()) {
            const std::streamsize got = input.sgetn(bytes, sizeof bytes);
            if (got <= 0)
                break;
            splitter.Feed(std::string_view(bytes, static_cast<size_t>(got)));
            Take(counts, skipped, due);
            counts.clear();
            skipped = 0;
        }
        return 0;
    }

    // The counts of a round, each a row; the rows leave at the round's end,
    // so that a person watching sees them as they come.
    template <class Due>
    void Take(const std::vector<int64_t>& counts, int64_t skipped, Due due)
    {
        skipped_ += skipped;
        for (const int64_t count : counts) {
            if (due())
                break;
            ++counts_;
            sensor_.Take(count, counter_, context_->mode);
            const CounterTexts texts = DisplayOf(counter_, context_->mode);
            sheet_->Row({Seconds(Clock::now() - started_), std::to_string(count), texts.events, texts.metrage,
                         texts.rawTime, texts.time});
            ++rowsWritten_;
        }
        if (!counts.empty() && port_ != "-")
            sheet_->Flush();
    }

    std::string port_, baud_, rows_, seconds_;
    bool wait_ = false;
    const CommandContext* context_ = nullptr;
    Sheet* sheet_ = nullptr;
    Counter counter_;
    SensorCounter sensor_;
    Clock::time_point started_;
    int64_t counts_ = 0, skipped_ = 0, rowsWritten_ = 0;
};

}  // namespace

std::unique_ptr<Command> MakeListenCommand()
{
    return std::make_unique<ListenCommand>();
}

}  // namespace reelwise
