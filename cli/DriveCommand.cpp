// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// drive: the deck driven through its board to a place on the tape (a
// count, metres, a time the display shows), standing or playing there, or
// one key pressed; its progress on standard error, its landing at the end.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cli/Command.h"
#include "cli/CommandLineValues.h"
#include "cli/InterruptRequest.h"
#include "cli/Printable.h"
#include "counter/CounterQueries.h"
#include "deck/DeckDriver.h"
#include "deck/DeckProfiles.h"
#include "deck/TapeDeck.h"
#include "sensor/SensorSession.h"

namespace reelwise {
namespace {

using Clock = std::chrono::steady_clock;
// The locator's turn: a wait for bytes is never longer, so that its keys
// and the heartbeat go on time.
constexpr std::chrono::milliseconds Turn{10};
// A board that says nothing in so long is not there (an Uno restarts as
// the port opens and speaks within two seconds; a standing tape's board
// says so every second).
constexpr std::chrono::seconds FirstLineWithin{5};
// After the user's Ctrl+C: the stop's answer waited for at most so long.
constexpr std::chrono::milliseconds StopAnswerWithin{700};
// Holds back only repeats of the same phase; a change of phase is reported at once.
constexpr std::chrono::milliseconds ProgressEvery{500};

struct KeyName {
    const char* word;
    DeckKey key;
};
// The words that Key compares with. The help of --key and the text of Key's error list them too,
// so a new row has to be added in both.
constexpr KeyName KeyNames[] = {{"stop", DeckKey::Stop},
                                {"play", DeckKey::Play},
                                {"pause", DeckKey::Pause},
                                {"fwd", DeckKey::WindForward},
                                {"back", DeckKey::WindBack}};

// Works in two stages. Run checks the options and works out the distance while no port is open, so
// that a wrong word moves nothing; Drive then opens the port and turns in one loop until the
// driver is done, the port fails or the user interrupts. Both the command and the driver work on
// deck_, which holds the count and the roller's diameter.
class DriveCommand : public Command {
public:
    void AddOptions(CLI::App& command) override
    {
        command.add_option("port", port_, "The board's port: /dev/ttyACM0, COM3")->type_name("PORT")->required();
        AddValue(command, "--to-count", count_, "N", "Go to N events from where the tape stands (- back)");
        AddValue(command, "--to-metres", metres_, "M", "Go M metres on (- back)");
        AddValue(command, "--to-time", time_, "TEXT", "Go to the nearest count whose time display shows TEXT");
        command.add_flag("--to-end", end_,
                         "Go to the tape's end less the deck's margin (EndMarginM), as the supply reel measures it");
        AddValue(command, "--hub", hub_, "MM", "With a reel sensor: the supply reel's hub across (60)");
        AddValue(command, "--key", key_, "KEY", "Press one key: stop, play, pause, fwd or back");
        AddValue(command, "--then", then_, "WHAT", "stand (the default) or play once there");
        AddValue(command, "--deck", preset_, "NAME", "The deck's kind, a preset's name (--deck list names them)");
        command.add_option("--set", set_, "One of the deck's values: PulseMs=50, Approach=Pulses, ...")
            ->type_name("KEY=VALUE");
        AddValue(command, "--baud", baud_, "N", "The port's baud rate (115200)");
    }

    int Run(const CommandContext& c) override
    {
        // The helpers reach the streams and the mode through this pointer, so it must be set
        // before any of them is called. It is good only while Run lasts.
        context_ = &c;
        if (preset_ == "list")
            return ListPresets();
        const DeckSettings settings = ReadSettings();
        // Each condition adds 0 or 1, so the sum is the number of aims given: --to-count 5 with
        // --key play makes 2 and is refused, as is none at all.
        const int chosen = !count_.empty() + !metres_.empty() + !time_.empty() + end_ + !key_.empty();
        if (chosen != 1)
            throw UsageError("give one of --to-count, --to-metres, --to-time, --to-end or --key");
        if (!then_.empty() && then_ != "stand" && then_ != "play")
            throw UsageError("--then: '" + Printable(then_) + "' is neither stand nor play");
        const std::optional<DeckKey> key = Key();
        // A key and --to-end have no distance; the 0 only fills the argument, and Order does not
        // use it for them.
        const int64_t distance = key || end_ ? 0 : Distance(c);
        const int baud = ParseBaud(baud_);
        if (!hub_.empty())
            deck_.ChooseHub(ParseHubOption(hub_), true);
        // The deck starts from the same counter that Distance measured from, so that counts and
        // lengths agree with the target.
        deck_.RestoreCounter(c.start);
        deck_.Recount(c.mode);
        // Kept for Result, which judges the landing after the settings have gone to the driver.
        tolerance_ = settings.toleranceEvents;
        return Drive(settings, key, distance, baud);
    }

private:
    // Name and description are parted by a tab and go to the answer's stream, not to standard
    // error.
    int ListPresets()
    {
        for (const DeckPreset& preset : DeckPresets())
            context_->out << preset.name << "\t" << preset.description << "\n";
        return 0;
    }

    // The deck's values: a preset's, then each --set over them.
    DeckSettings ReadSettings() const
    {
        // The preset replaces the whole profile, so it has to come before the values of --set,
        // which it would otherwise wipe out.
        DeckSettings settings;
        if (!preset_.empty()) {
            const DeckPreset* preset = FindDeckPreset(preset_);
            if (preset == nullptr)
                throw UsageError("--deck: '" + Printable(preset_) +
                                 "' is no deck's kind; --deck list names them");
            settings.profile = preset->profile;
        }
        std::vector<std::pair<std::string, std::string>> typed;
        for (const std::string& item : set_) {
            // Split at the first equals sign, so a value may hold others: "PulseMs=50" gives
            // "PulseMs" and "50".
            const size_t equals = item.find('=');
            if (equals == std::string::npos)
                throw UsageError("--set: '" + Printable(item) + "' is no KEY=VALUE");
            typed.emplace_back(item.substr(0, equals), item.substr(equals + 1));
        }
        // All values are handed over together, in the order typed, and the settings are used only
        // if every one was taken.
        const DeckTyping typing = TypeDeckValues(settings, typed);
        if (!typing.Taken())
            throw UsageError("--set " + Printable(typing.badKey) + ": " + typing.problem);
        return typing.settings;
    }

    // Empty means that no key was asked for and the tape is to be driven to a place. A misspelt
    // word throws, so it can never be mistaken for that.
    std::optional<DeckKey> Key() const
    {
        if (key_.empty())
            return std::nullopt;
        for (const KeyName& name : KeyNames)
            if (key_ == name.word)
                return name.key;
        throw UsageError("--key: '" + Printable(key_) + "' is none of stop, play, pause, fwd, back");
    }

    // Micrometres of one event on the roller.
    double EventLength(const Counter& counter) const { return std::numbers::pi * counter.FDiameter / 20; }

    // Events from where the tape stands to the target.
    int64_t Distance(const CommandContext& c) const
    {
        if (!count_.empty())
            return ParseWholeCount(count_, "--to-count");
        if (!metres_.empty()) {
            // ParseMetres takes positive lengths only, so the sign is taken off here and put back
            // on the number of events.
            const bool back = metres_.front() == '-';
            const int64_t micrometres = ParseMetres(back ? metres_.substr(1) : metres_, "--to-metres");
            const double eventLength = EventLength(c.start);
            // The event's length is the divisor below, so a diameter of 0 has to be refused first.
            if (eventLength <= 0)
                throw UsageError("--to-metres needs a roller: --diameter is 0");
            // Rounded to the nearest whole event. With a roller of 25400 micrometres an event is
            // about 3989.8 micrometres long, so 2.5 m is 626.6 events and becomes 627.
            const double events = std::round(static_cast<double>(micrometres) / eventLength);
            // Tested while still a double, so that the cast to an integer below is within range.
            if (events > static_cast<double>(TapeMarks::MaxEvents))
                throw UsageError("--to-metres: '" + Printable(metres_) + "' is farther than any tape");
            return back ? -static_cast<int64_t>(events) : static_cast<int64_t>(events);
        }
        const std::vector<CountRun> runs = LocateTime(c.start, c.mode, time_);
        if (runs.empty())
            throw UsageError("--to-time: no count near the tape shows '" + Printable(time_) + "'");
        // The nearest run's nearer end.
        int64_t best = runs.front().first;
        // Only the ends of each run are compared. With the tape at 160 and runs 100 to 105 and 200
        // to 204, the end 200 is nearest, 40 events away; at equal distance the one found first
        // stays. The ends are widened to 64 bits so that the subtraction cannot overflow.
        for (const CountRun& run : runs)
            for (const int64_t end : {int64_t{run.first}, int64_t{run.last}})
                if (std::llabs(end - c.start.FEvents) < std::llabs(best - c.start.FEvents))
                    best = end;
        return best - c.start.FEvents;
    }

    // Each turn reads from the port, gives the counts to the deck, lets the driver look at the
    // same round and then sends what is due. Nothing is sent before the board has been heard.
    // Returns the exit status.
    int Drive(const DeckSettings& settings, std::optional<DeckKey> key, int64_t distance, int baud)
    {
        SensorSession session(port_, baud);
        DeckDriver driver(deck_, settings);
        // Asked once per turn, so that Ctrl+C leads to Interrupted, which still needs the open
        // port to stop the deck.
        const InterruptRequest interrupt;
        const Clock::time_point opened = Clock::now();
        bool ordered = false;
        while (true) {
            SensorSession::Round round;
            session.Poll(Turn, round);
            const Clock::time_point now = Clock::now();
            // Done before this round's counts are taken, as they may already come from the new
            // connection.
            if (round.reconnected)
                deck_.RestartSensor();
            // The deck gets the counts before the driver gets the round, so that the driver, which
            // works on the same deck, decides on the newest count.
            deck_.TakeSensorCounts(round.counts, context_->mode);
            driver.Take(round, now);
            const SensorSession::State state = session.CurrentState();
            // A port not there yet is waited for as a board's first words
            // are (a simulated deck started a moment before); once the
            // drive began, a port that goes is the end.
            const bool waiting = !ordered && now - opened <= FirstLineWithin;
            // Before the order a failed or unplugged port is forgiven for the first five seconds;
            // after it, the first such state ends the command.
            if ((state == SensorSession::State::Failed || state == SensorSession::State::Unplugged) && !waiting) {
                context_->err << "reelwise-cli: " << Printable(port_) << ": " << session.Reason()
                              << (ordered ? " (the board stops the deck when it hears nothing for a second)" : "")
                              << "\n";
                return FailureStatus;
            }
            if (interrupt.Requested())
                return Interrupted(session, driver);
            if (!ordered) {
                // The board is there once it said something: its start note
                // (an Uno restarts as the port opens), a count, or the note
                // of a standing tape. A drive's first command brings its count.
                if (!session.Heard()) {
                    // This covers a port that opened but stays silent. Until the time is up the
                    // turn ends here, so neither the driver's commands nor progress go out.
                    if (now - opened > FirstLineWithin) {
                        context_->err << "reelwise-cli: " << Printable(port_) << ": the board said nothing in "
                                      << FirstLineWithin.count() << " s\n";
                        return FailureStatus;
                    }
                    continue;
                }
                // The time reported at the landing counts from here and leaves out the wait for
                // the board.
                started_ = now;
                if (!Order(driver, key, distance, now))
                    return FailureStatus;
                // The order is given once; from now on the loop only carries it out.
                ordered = true;
            }
            // Comes after Order in the same turn, so the first command goes out without waiting
            // for another round.
            session.Send(driver.Due(now));
            Progress(driver, now);
            // A pressed key ends here as well, once the driver has nothing more to do for it.
            if (!driver.Driving())
                return Result(driver, key.has_value(), now);
        }
    }

    // Gives the driver its one order and, where it is refused, writes the reason. The caller then
    // only has to return the failure.
    bool Order(DeckDriver& driver, std::optional<DeckKey> key, int64_t distance, Clock::time_point now)
    {
        // The distance is added to the place at the moment of the order, so counts that came in
        // while the board was awaited are part of the start.
        const int64_t here = deck_.Marks().Here();
        const int64_t target = here + distance;
        const Locator::After after = then_ == "play" ? Locator::After::Play : Locator::After::Stand;
        const bool taken = key    ? driver.Press(*key, now)
                           : end_ ? driver.GoToEnd(after, now)
                                  : driver.GoTo(target, after, now);
        if (!taken) {
            // The reason lies in different places: a refused key leaves it with the link, a
            // refused drive in the locator's status or, where that is empty, with the driver.
            const std::string why = key                              ? driver.Link().Message()
                                    : driver.Status().message.empty() ? driver.Message()
                                                                      : driver.Status().message;
            context_->err << "reelwise-cli: " << why << "\n";
        }
        return taken;
    }

    // Ctrl+C: the deck stopped and let go before the port closes.
    int Interrupted(SensorSession& session, DeckDriver& driver)
    {
        // Stop only gives the order; its bytes leave through Due in the loop below, which must
        // therefore go on polling and sending for a while.
        driver.Stop(Clock::now());
        const Clock::time_point until = Clock::now() + StopAnswerWithin;
        while (driver.Driving() && Clock::now() < until) {
            SensorSession::Round round;
            session.Poll(Turn, round);
            driver.Take(round, Clock::now());
            session.Send(driver.Due(Clock::now()));
        }
        // Sent whether the stop was answered or the time ran out, and before the session is
        // destroyed on the return to Drive's caller.
        session.Send(driver.Farewell());
        context_->err << "reelwise-cli: stopped by the user: the deck is stopped\n";
        return FailureStatus;
    }

    std::string Metres(int64_t events) const
    {
        char text[48];
        // The plus flag writes the sign for both directions: 627 events on a roller of 25400
        // micrometres give "+2.502 m".
        std::snprintf(text, sizeof text, "%+.3f m",
                      static_cast<double>(events) * EventLength(deck_.CounterState()) / 1e6);
        return text;
    }

    // "on the target", "1 event (6 mm) past the target", "3 events (18 mm) short of the target".
    std::string LandingText(int64_t off) const
    {
        if (off == 0)
            return "on the target";
        // The sign goes into the words and the number is written without it: -3 on a roller of
        // 25400 micrometres gives "3 events (12 mm) short of the target".
        const int64_t events = std::llabs(off);
        char millimetres[32];
        std::snprintf(millimetres, sizeof millimetres, "%.0f mm",
                      static_cast<double>(events) * EventLength(deck_.CounterState()) / 1e3);
        return std::to_string(events) + (events == 1 ? " event (" : " events (") + millimetres + ") " +
               (off > 0 ? "past" : "short of") + " the target";
    }

    // Called every turn, about a hundred times a second when the port is quiet, so it decides
    // itself whether a line is due.
    void Progress(const DeckDriver& driver, Clock::time_point now)
    {
        const Locator::Status status = driver.Status();
        if (status.phase == lastPhase_ && now - lastProgress_ < ProgressEvery)
            return;
        // Remembered before the test below, so that a phase without a line still counts as the
        // last one seen.
        lastPhase_ = status.phase;
        lastProgress_ = now;
        // In these phases there is no way to go to report; how the drive ended is told by Result.
        if (status.phase == Locator::Phase::Idle || status.phase == Locator::Phase::Landed ||
            status.phase == Locator::Phase::Stopped || status.phase == Locator::Phase::Failed)
            return;
        std::ostream& err = context_->err;
        err << PhaseName(status.phase) << ": " << status.toGo << " events (" << Metres(status.toGo) << ") to go";
        if (status.secondsToGo)
            err << ", about " << std::lround(*status.secondsToGo) << " s";
        err << "\n";
        // Flushed at once, so that progress is seen while the tape moves even where the stream is
        // buffered.
        err.flush();
    }

    // Turns the driver's final state into the closing line and the exit status. A key has no
    // landing, so for it an empty message alone means success.
    int Result(const DeckDriver& driver, bool key, Clock::time_point now)
    {
        std::ostream& err = context_->err;
        const std::string message = driver.Message();
        if (key) {
            if (!message.empty()) {
                err << "reelwise-cli: " << message << "\n";
                return FailureStatus;
            }
            err << "pressed " << key_ << "\n";
            return 0;
        }
        const Locator::Status status = driver.Status();
        const double seconds = std::chrono::duration<double>(now - started_).count();
        // A landing is reported even if it missed, with its distance from the target; without one,
        // only the message or the phase can tell what happened.
        if (status.landedOff) {
            const int64_t off = *status.landedOff;
            char took[32];
            std::snprintf(took, sizeof took, "%.1f", seconds);
            err << "landed " << LandingText(off) << ", in " << took << " s after " << status.tries
                << (status.tries == 1 ? " approach" : " approaches") << "\n";
            if (!message.empty())
                err << "reelwise-cli: " << message << "\n";
            // Success needs both a landing within the tolerance and no message. With a tolerance
            // of 1, landing at -1 gives 0 and landing at 2 gives status 1, and so does an exact
            // landing that came with a message.
            return std::llabs(off) <= tolerance_ && message.empty() ? 0 : FailureStatus;
        }
        err << "reelwise-cli: " << (message.empty() ? std::string(PhaseName(status.phase)) : message) << "\n";
        return FailureStatus;
    }

    // Filled when the command line is read. An empty text stands for an option that was not given,
    // and the checks in Run rely on that.
    std::string port_, count_, metres_, time_, key_, then_, preset_, baud_, hub_;
    bool end_ = false;
    std::vector<std::string> set_;
    const CommandContext* context_ = nullptr;
    TapeDeck deck_;
    int64_t tolerance_ = 1;
    Clock::time_point started_{};
    Clock::time_point lastProgress_{};
    // Idle at first, so the first phase of a real drive counts as a change and gets its line
    // without delay.
    Locator::Phase lastPhase_ = Locator::Phase::Idle;
};

}  // namespace

// Named in the table of commands; the class itself stays private to this file.
std::unique_ptr<Command> MakeDriveCommand()
{
    return std::make_unique<DriveCommand>();
}

}  // namespace reelwise
