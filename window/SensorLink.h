// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <QObject>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "sensor/SensorSession.h"

namespace reelwise {

// A roller sensor read for the window: a thread of its own reads the port
// (its waits never hold the window up), and what it reads reaches the
// window through Qt's event loop as batches, at most one a frame: however
// fast the board sends, one batch waits at a time, taken whole by the
// window's next turn, so nothing piles up and the window refreshes once a
// batch. It writes too: the deck's commands, handed over by the window,
// go to the port from the same thread at its next turn. Destroyed, it
// writes what was handed over and not yet written (the deck's farewell:
// stop and free), stops its thread and closes the port.
class SensorLink : public QObject {
    Q_OBJECT

public:
    // What the window learns: the counts that came (and whether they begin a
    // new connection), the board's answers to the deck's commands, and the
    // session's state.
    struct Batch {
        SensorSession::Round round;
        SensorSession::State state = SensorSession::State::Opening;
        std::string reason;     // why it is not open, where it is not
        int64_t skipped = 0;    // lines skipped since the port was chosen
    };
    using BatchHandler = std::function<void(Batch&)>;

    SensorLink(std::string port, int baud, BatchHandler onBatch, QObject* parent = nullptr);
    ~SensorLink() override;
    Q_DISABLE_COPY_MOVE(SensorLink)

    // Bytes for the board (the deck's commands), written by the reader's
    // thread at its next turn, in the order given; from any thread. While
    // commands go, the reader turns every 10 ms, so that a key and the
    // heartbeat leave on time.
    void Send(std::string bytes);

private:
    void Run();
    // Adds what a read brought to the batch that waits for the window.
    void Hold(const SensorSession::Round& round, SensorSession::State state, const std::string& reason,
              int64_t skipped);
    void Deliver();
    std::string TakeOutgoing(bool& sending);

    std::string port_;
    int baud_;
    BatchHandler onBatch_;
    std::mutex mutex_;
    Batch pending_;               // guarded by mutex_
    bool delivering_ = false;     // guarded by mutex_: a delivery is queued
    std::string outgoing_;        // guarded by mutex_: bytes for the board not yet written
    std::chrono::steady_clock::time_point lastSent_{};  // guarded by mutex_: when bytes were last handed over
    std::atomic<bool> stop_{false};
    std::thread reader_;
};

}  // namespace reelwise
