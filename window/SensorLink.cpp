// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "window/SensorLink.h"

#include <chrono>
#include <utility>

namespace reelwise {
namespace {

// How long the reader waits for bytes at a time: the latest a stop is seen.
constexpr std::chrono::milliseconds ReadWait{50};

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

void SensorLink::Run()
{
    SensorSession session(port_, baud_);
    SensorSession::State told = SensorSession::State::Opening;
    int64_t toldSkipped = 0;
    bool first = true;
    while (!stop_) {
        SensorSession::Round round;
        session.Poll(ReadWait, round);
        const bool news = first || !round.counts.empty() || round.reconnected ||
                          session.CurrentState() != told || session.SkippedLines() != toldSkipped;
        first = false;
        if (!news)
            continue;
        told = session.CurrentState();
        toldSkipped = session.SkippedLines();
        bool queue = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            SensorSession::Round& pending = pending_.round;
            // A new connection's counts replace what the window has not taken
            // of the last one: the new reference comes first.
            if (round.reconnected)
                pending.counts.clear();
            pending.counts.insert(pending.counts.end(), round.counts.begin(), round.counts.end());
            pending.reconnected = pending.reconnected || round.reconnected;
            pending.skipped += round.skipped;
            pending_.state = told;
            pending_.reason = session.Reason();
            pending_.skipped = toldSkipped;
            queue = !delivering_;
            delivering_ = true;
        }
        if (queue)
            QMetaObject::invokeMethod(this, [this] { Deliver(); }, Qt::QueuedConnection);
    }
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
