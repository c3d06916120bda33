// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "sensor/SensorReader.h"
#include "sensor/SerialPort.h"

namespace reelwise {

// A roller sensor on a port, as the window and `reelwise-cli listen` read
// it: the port opened, its bytes read into counts, and the port opened
// again when it comes back after an unplug (tried once a second), each new
// connection starting with a new reference. It writes too: the commands of
// the deck's link (sensor/DeckLink.h) go to the board on the same port.
class SensorSession {
public:
    // What is going on, as the user is told it.
    enum class State {
        Opening,    // not open yet: the first try comes
        Waiting,    // open, no count yet
        Counting,   // counts come
        Unplugged,  // it was open and went away: tried again
        Failed,     // cannot be opened (busy, no permission, no such port): tried again
    };

    using Round = SensorReader::Round;

    static constexpr std::chrono::milliseconds RetryEvery{1000};
    // The longest a write waits for a port that takes nothing (a board
    // that does not read), so that a window is never held by it.
    static constexpr std::chrono::milliseconds SendWithin{500};

    explicit SensorSession(std::string port, int baud = SerialPort::DefaultBaud);

    // Opens the port where it is due, then waits up to `timeout` for bytes
    // and adds what they bring to `round`.
    void Poll(std::chrono::milliseconds timeout, Round& round);

    // Writes the bytes to the open port. False when it is not open, when it
    // went away (then Unplugged, opened again as a read finds it gone), or
    // when it took not all of them within SendWithin. Called from the thread
    // that polls, as the port's state is the session's own.
    bool Send(std::string_view bytes);

    State CurrentState() const { return state_; }
    // Why it is not open (Failed, Unplugged), as a person reads it.
    const std::string& Reason() const { return serial_.Reason(); }
    SerialPort::Fault Fault() const { return serial_.LastFault(); }
    int64_t SkippedLines() const { return reader_.SkippedLines(); }
    // The board said something on this connection (see SensorReader).
    bool Heard() const { return reader_.HasHeard(); }

private:
    void TryOpen(Round& round);

    std::string port_;
    int baud_;
    SerialPort serial_;
    SensorReader reader_;
    State state_ = State::Opening;
    std::chrono::steady_clock::time_point nextTry_{};
};

}  // namespace reelwise
