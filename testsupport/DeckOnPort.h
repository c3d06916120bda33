// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sensor/StopRequest.h"
#include "sensor/VirtualPort.h"
#include "sim/BoardRemote.h"
#include "sim/Deck.h"
#include "sim/DeckKinds.h"
#include "sim/SimulatedLine.h"

namespace reelwise {

// A light deck (sim/DeckKinds.h) behind its board on a pseudo-terminal of
// its own, run by a thread as `reelwise-cli simulate --deck light --pty`
// runs it: the commands the window writes reach the board's remote, and
// the deck's counts and the board's answers go back. Its tape starts once
// the window has opened the port, so that the first count is the window's
// reference.
class DeckOnPort {
public:
    using Clock = std::chrono::steady_clock;

    DeckOnPort() : deck_(Settings()), remote_(deck_)
    {
        port_.Open();
        thread_ = std::thread([this] { Run(); });
    }
    ~DeckOnPort()
    {
        stop_ = true;
        thread_.join();
    }
    DeckOnPort(const DeckOnPort&) = delete;
    DeckOnPort& operator=(const DeckOnPort&) = delete;

    const std::string& Port() const { return port_.Name(); }
    sim::DeckTruth Truth()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return deck_.Truth();
    }
    bool Watching()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return remote_.Watching();
    }
    // The verbs of the commands the board took, in their order ("fwd",
    // "beat", "stop", "free").
    std::vector<std::string> Verbs()
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        return verbs_;
    }

private:
    // The tape 100 m on from its start, so that a wind back past the
    // window's zero (a loop's way back) has tape to wind.
    static sim::Deck::Settings Settings()
    {
        sim::Deck::Settings settings = sim::LightDeck();
        settings.startPosition = 100e6;  // um
        return settings;
    }

    // The deck runs in steps of so long; a command is taken as it comes.
    static constexpr double Step = 0.005;  // s

    void Run()
    {
        const StopRequest stop = [this] { return stop_.load(); };
        if (!port_.Write("# simulated deck\r\n", stop) || !port_.Drain(std::chrono::minutes(1), stop) ||
            !port_.Write("\r\n", stop))
            return;
        const Clock::time_point began = Clock::now();
        std::string lines;
        const auto write = [&](const sim::SimulatedLine& line) { lines += sim::LineText(line, true, false); };
        char bytes[256];
        for (double seconds = Step; !stop_; seconds += Step) {
            const Clock::time_point until =
                began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
            for (Clock::time_point now = Clock::now(); now < until; now = Clock::now()) {
                const int64_t got = port_.Read(bytes, sizeof bytes, std::chrono::ceil<std::chrono::milliseconds>(until - now));
                if (got < 0)
                    return;
                const double at = std::chrono::duration<double>(Clock::now() - began).count();
                const std::lock_guard<std::mutex> lock(mutex_);
                remote_.ReceiveBytes(std::string_view(bytes, static_cast<size_t>(got)), std::max(at, deck_.Now()),
                                     [this](const std::string& command) { verbs_.push_back(Verb(command)); });
            }
            {
                const std::lock_guard<std::mutex> lock(mutex_);
                remote_.Until(seconds);
                deck_.RunUntil(seconds, write);
            }
            if (!lines.empty() && !port_.Write(lines, stop))
                return;
            lines.clear();
        }
    }

    // "!12,fwd,80*5A" -> "fwd"
    static std::string Verb(const std::string& command)
    {
        const size_t comma = command.find(',');
        if (comma == std::string::npos)
            return {};
        const size_t end = command.find_first_of(",*", comma + 1);
        return command.substr(comma + 1, end == std::string::npos ? std::string::npos : end - comma - 1);
    }

    VirtualPort port_;
    std::mutex mutex_;
    sim::Deck deck_;           // guarded by mutex_
    sim::BoardRemote remote_;  // guarded by mutex_
    std::vector<std::string> verbs_;  // guarded by mutex_
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace reelwise
