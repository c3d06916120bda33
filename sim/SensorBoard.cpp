// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sim/SensorBoard.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace reelwise::sim {

SensorBoard::SensorBoard(const Settings& settings) : settings_(settings), random_(settings.seed)
{
    // The comparisons are negated so that a NaN fails them too. A clock off by less than 1e5 ppm
    // keeps its rate between 0.9 and 1.1 of the true one, so it cannot stand or run backwards.
    if (!(settings.linesPerSecond > 0) || !(settings.latencyLow >= 0) || !(settings.latencyHigh >= settings.latencyLow) ||
        !(std::abs(settings.clockPpm) < 1e5) || !(settings.jitterMicros >= 0) || settings.bareEvery < 0)
        throw std::invalid_argument("a board needs a link, a latency and a clock near the true one");
}

uint32_t SensorBoard::Micros(double seconds) const
{
    const double micros = seconds * (1 + settings_.clockPpm * 1e-6) * 1e6;
    // The steps are taken before the offset is added: 1.000003 s at 0 ppm is 1000003 us, stepped
    // to 1000000, and with an offset of 7000000 the register reads 8000000.
    const double stepped = std::floor(micros / MicrosResolution) * MicrosResolution;
    // The register wraps at 2^32; the time is never negative here.
    const auto ticks = static_cast<uint64_t>(std::max(0.0, stepped)) + settings_.clockOffset;
    return static_cast<uint32_t>(ticks & 0xFFFFFFFFu);
}

int64_t SensorBoard::BoardCount(int64_t rollerCount) const
{
    // A 64-bit register that wraps, from any start: modulo 2^64.
    const uint64_t counted = static_cast<uint64_t>(settings_.startCount) +
                             static_cast<uint64_t>(settings_.wiredBackwards ? -rollerCount : rollerCount) -
                             static_cast<uint64_t>(lost_);
    // With a 32-bit register, a start count of 2147483647 and one event forward read -2147483648.
    if (!settings_.countWraps32)
        return static_cast<int64_t>(counted);
    // A 32-bit register: its value as a signed 32-bit count, modulo 2^32.
    return static_cast<int32_t>(static_cast<uint32_t>(counted & 0xFFFFFFFFu));
}

// Until does nothing before this call. As `first_` is still set, the first count goes out even
// though it may equal `sentCount_`.
void SensorBoard::Start(double seconds)
{
    count_ = BoardCount(0);
    edgeMicros_ = Micros(seconds);
    started_ = true;
    linkFree_ = seconds;
    lastArrival_ = seconds;
    Send(seconds);
}

void SensorBoard::Edge(double seconds, int64_t rollerCount)
{
    // The link catches up first, so a count that was due before this edge leaves with its own
    // time; set the new count earlier and that line would carry it too soon.
    Until(seconds);
    count_ = BoardCount(rollerCount);
    // The lateness goes into the reported time only; the link still works from the true `seconds`.
    edgeMicros_ = Micros(seconds + random_.Between(0, settings_.jitterMicros) * 1e-6);
    if (linkFree_ <= seconds)
        Send(seconds);
}

void SensorBoard::Pulse(double seconds)
{
    if (!settings_.reelSensor)
        return;
    Until(seconds);
    ++turns_;  // wraps at 2^32, as the register does
    // Kept apart from `count_`, which later edges may move while the line waits. A second pulse
    // before the link is free overwrites this one: a single line then shows the turns up by two.
    pulseCount_ = count_;
    pulseMicros_ = Micros(seconds + random_.Between(0, settings_.jitterMicros) * 1e-6);
    if (linkFree_ <= seconds)
        Send(seconds);
}

void SensorBoard::Say(double seconds, std::string text, bool thenCount)
{
    Until(seconds);
    said_.push_back(std::move(text));
    // Joined with the old value, so that a text without `thenCount` does not cancel a count still
    // owed.
    first_ = first_ || thenCount;
    if (linkFree_ <= seconds)
        Send(seconds);
}

void SensorBoard::Until(double seconds)
{
    while (started_) {
        // Strictly before: at a link free just at `seconds`, the caller updates its count first
        // and sends that.
        if (linkFree_ < seconds && HasLine()) {
            Send(linkFree_);
            continue;
        }
        // A board whose tape stands says so now and then: a program that
        // opens its port hears it is there.
        const double quiet = settings_.quietNoteSeconds;
        // The silence is measured from when the link came free: free at 10 s with a quiet time of
        // 2 s, the note leaves at 12 s. A long gap gives several notes, one per round.
        if (quiet > 0 && !HasLine() && linkFree_ + quiet <= seconds) {
            said_.push_back("# alive");
            Send(linkFree_ + quiet);
            continue;
        }
        return;
    }
}

bool SensorBoard::HasLine() const
{
    // A count that moves and comes back to the last one sent before the link is free leaves
    // nothing to say.
    return !said_.empty() || turns_ != sentTurns_ || first_ || count_ != sentCount_;
}

void SensorBoard::Send(double seconds)
{
    if (!HasLine())
        return;
    SimulatedLine line;
    if (!said_.empty()) {
        line.text = std::move(said_.front());
        said_.pop_front();
    } else if (turns_ != sentTurns_) {
        line.count = pulseCount_;
        line.boardMicroseconds = pulseMicros_;
        line.reelTurns = turns_;
        sentTurns_ = turns_;
        // The pulse's line stands for its count as well; a count line follows only if the roller
        // has moved since.
        sentCount_ = pulseCount_;
    } else {
        line.count = count_;
        // A board that leaves its time out of some lines leaves the turns
        // out too: they come only with a time.
        const bool bare = settings_.bareEvery > 0 && ++countLines_ % settings_.bareEvery == 0;
        if (!bare) {
            line.boardMicroseconds = edgeMicros_;
            if (sentTurns_ != 0 || turns_ != 0)
                line.reelTurns = turns_;
        }
        sentCount_ = count_;
        // Cleared by a count line alone, so a text or a pulse sent first does not use up the count
        // owed.
        first_ = false;
    }
    // The line holds the link for its whole transmission, 2.5 ms at 400 lines a second, and the
    // latency starts only after that.
    linkFree_ = seconds + 1 / settings_.linesPerSecond;
    Deliver(linkFree_, line);
}

void SensorBoard::Deliver(double sentSeconds, SimulatedLine line)
{
    const double latency = random_.Between(settings_.latencyLow, settings_.latencyHigh);
    // A line with a short latency waits for the one ahead: due at 6 ms behind one that arrives at
    // 18.5 ms, it arrives at 18.5 ms too. This keeps `lines_` in order of arrival, so Arrived need
    // only look at the front.
    line.arrivalSeconds = std::max(lastArrival_, sentSeconds + latency);
    lastArrival_ = line.arrivalSeconds;
    lines_.push_back(line);
}

// Gives one line a call, so it is called again until it returns nothing. It does not run the link
// itself: Until must have brought the board up to `seconds` first.
std::optional<SimulatedLine> SensorBoard::Arrived(double seconds)
{
    if (lines_.empty() || lines_.front().arrivalSeconds > seconds)
        return std::nullopt;
    SimulatedLine line = lines_.front();
    lines_.pop_front();
    return line;
}

}  // namespace reelwise::sim
