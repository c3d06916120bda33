// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/SensorLink.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace reelwise {
namespace {

using Clock = std::chrono::steady_clock;

// How long the reader waits for bytes at a time: the latest a stop is seen.
constexpr std::chrono::milliseconds ReadWait{50};
// While the deck is driven (bytes were sent within the last SendingLasts),
// the wait is short: the locator's keys leave within a turn of their time,
// and the heartbeat (every 250 ms) is never late.
constexpr std::chrono::milliseconds SendingWait{10};
constexpr std::chrono::seconds SendingLasts{2};
// The window refreshes at most once a frame of a 60 Hz screen: a board that
// sends 1,300 counts a second is some 60 batches of about 20 counts.
constexpr std::chrono::milliseconds Frame{16};

}  // namespace

SensorLink::SensorLink(std::string port, int baud, BatchHandler onBatch, QObject* parent)
    : QObject(parent), port_(std::move(port)), baud_(baud), onBatch_(std::move(onBatch))
{
    reader_ = std::thread([this] { Run(); });
}

SensorLink::~SensorLink()
{
    stop_ = true;
    reader_.join();
}

void SensorLink::Send(std::string bytes)
{
    if (bytes.empty())
        return;
    const std::lock_guard<std::mutex> lock(mutex_);
    outgoing_ += bytes;
    lastSent_ = Clock::now();
}

// The bytes handed over since the last turn, taken out for the port, and
// whether the reader should turn fast.
std::string SensorLink::TakeOutgoing(bool& sending)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    sending = lastSent_ != Clock::time_point{} && Clock::now() - lastSent_ < SendingLasts;
    return std::exchange(outgoing_, std::string());
}

void SensorLink::Run()
{
    SensorSession session(port_, baud_);
    SensorSession::State told = SensorSession::State::Opening;
    int64_t toldSkipped = 0;
    bool first = true;
    bool held = false;              // news in pending_ that no queued delivery takes yet
    Clock::time_point nextBatch{};  // the earliest the next batch may go
    while (!stop_) {
        bool sending = false;
        // A port that is not open takes nothing: the bytes are dropped, as
        // a board that is not there hears nothing (its own heartbeat stops
        // the deck).
        if (const std::string bytes = TakeOutgoing(sending); !bytes.empty())
            session.Send(bytes);
        // News held for the next frame goes at its time, bytes or not.
        std::chrono::milliseconds wait = sending ? SendingWait : ReadWait;
        if (held)
            wait = std::clamp(std::chrono::ceil<std::chrono::milliseconds>(nextBatch - Clock::now()),
                              std::chrono::milliseconds{0}, wait);
        SensorSession::Round round;
        session.Poll(wait, round);
        const bool news = first || !round.counts.empty() || !round.answers.empty() || round.reconnected ||
                          session.CurrentState() != told || session.SkippedLines() != toldSkipped;
        first = false;
        if (news) {
            told = session.CurrentState();
            toldSkipped = session.SkippedLines();
            Hold(round, told, session.Reason(), toldSkipped);
            held = true;
        }
        if (held && Clock::now() >= nextBatch) {
            bool queue = false;
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                queue = !delivering_;
                delivering_ = true;
            }
            // A delivery still queued takes the news with it.
            if (queue)
                QMetaObject::invokeMethod(this, [this] { Deliver(); }, Qt::QueuedConnection);
            held = false;
            nextBatch = Clock::now() + Frame;
        }
    }
    // The last words before the port closes: what the window sent as it
    // let go of the deck.
    bool sending = false;
    if (const std::string bytes = TakeOutgoing(sending); !bytes.empty())
        session.Send(bytes);
}

void SensorLink::Hold(const SensorSession::Round& round, SensorSession::State state, const std::string& reason,
                      int64_t skipped)
{
    const std::lock_guard<std::mutex> lock(mutex_);
    SensorSession::Round& pending = pending_.round;
    // A new connection's first count is marked as its reference: what the
    // window has not taken of the last one still moves it first.
    pending.counts.insert(pending.counts.end(), round.counts.begin(), round.counts.end());
    pending.answers.insert(pending.answers.end(), round.answers.begin(), round.answers.end());
    pending.reconnected = pending.reconnected || round.reconnected;
    pending.skipped += round.skipped;
    pending_.state = state;
    pending_.reason = reason;
    pending_.skipped = skipped;
}

void SensorLink::Deliver()
{
    Batch batch;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        batch = std::move(pending_);
        pending_ = Batch{};
        pending_.state = batch.state;
        pending_.reason = batch.reason;
        pending_.skipped = batch.skipped;
        delivering_ = false;
    }
    onBatch_(batch);
}

}  // namespace reelwise
