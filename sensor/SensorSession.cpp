// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sensor/SensorSession.h"

#include <array>
#include <thread>
#include <utility>

namespace reelwise {

// Keeps one port in use across unplugs: Poll opens it if a try is due, then reads once and feeds
// the bytes to the reader. A read or write that finds the port gone closes it, and a later Poll
// opens it again; Send never does.
SensorSession::SensorSession(std::string port, int baud) : port_(std::move(port)), baud_(baud) {}

void SensorSession::TryOpen(Round& round)
{
    const auto now = std::chrono::steady_clock::now();
    if (now < nextTry_)
        return;
    nextTry_ = now + RetryEvery;
    if (!serial_.Open(port_, baud_)) {
        // A port still missing after an unplug stays Unplugged; any other failure, or a first try
        // that fails, is Failed.
        if (state_ != State::Unplugged || serial_.LastFault() != SerialPort::Fault::NotFound)
            state_ = State::Failed;
        return;
    }
    reader_.Restart(round);
    state_ = State::Waiting;
}

bool SensorSession::Send(std::string_view bytes)
{
    if (!serial_.IsOpen())
        return false;
    const auto deadline = std::chrono::steady_clock::now() + SendWithin;
    // On POSIX the deadline is checked between waits of up to 100 ms, so this can last about 600
    // ms.
    if (serial_.Write(bytes, [deadline] { return std::chrono::steady_clock::now() >= deadline; }))
        return true;
    // Still open means time ran out, and part of the bytes may have gone.
    if (!serial_.IsOpen()) {
        state_ = State::Unplugged;
        nextTry_ = std::chrono::steady_clock::now() + RetryEvery;
    }
    return false;
}

void SensorSession::Poll(std::chrono::milliseconds timeout, Round& round)
{
    if (!serial_.IsOpen()) {
        TryOpen(round);
        if (!serial_.IsOpen()) {
            // Not open: this round's time passes all the same.
            std::this_thread::sleep_for(timeout);
            return;
        }
    }
    std::array<char, 4096> bytes;
    const int64_t got = serial_.Read(bytes.data(), bytes.size(), timeout);
    if (got < 0) {
        state_ = State::Unplugged;
        nextTry_ = std::chrono::steady_clock::now() + RetryEvery;
        return;
    }
    reader_.Feed(std::string_view(bytes.data(), static_cast<size_t>(got)), round, std::chrono::steady_clock::now());
    if (reader_.HasCounted())
        state_ = State::Counting;
}

}  // namespace reelwise
