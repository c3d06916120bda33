// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sim/Transport.h"

namespace reelwise::sim {

class Deck;

// The board's side of the commands (docs/sensor-protocol.md, "Driving the
// deck"), pressing the keys of a simulated deck: it reads a command line,
// checks its checksum, answers `!ok` or `!no` on the board's link (in
// order with its counts), and presses the key on the deck as the line
// reaches it; a key with a time (`fwd,80`) is stopped after so long on the
// board's clock, which runs off the true one by the board's ppm. From its
// first key until `free` it watches the heartbeat: a second with no command
// whose checksum is right, and it presses stop, releases every output and
// says `!halt,silent`.
//
// Lines reach it through Receive at the time they arrive on the board (the
// caller adds the USB's way); Until moves its clock on, and must be called
// up to a time before the deck is run to it, so that a key it presses
// then is in time.
class BoardRemote {
public:
    static constexpr double HeartbeatSeconds = 1.0;
    static constexpr int64_t LongestKeyMs = 10000;

    // What `deck` set: the pins' wiring (it changes no key's effect here).
    struct Wiring {
        int pulseMs = 100;
        bool activeLow = false;
        bool held = false;
    };

    explicit BoardRemote(Deck& deck);

    // A line (its end may be left on) reached the board at `seconds`.
    void Receive(std::string_view line, double seconds);
    // Bytes as the port gives them, reaching the board at `seconds`: each
    // whole line goes to Receive when its end comes, and to `taken` too when
    // the board took it (answered !ok and did it). A line longer than the
    // board's buffer keeps only its head, as the firmware's does, and fails
    // its checksum.
    void ReceiveBytes(std::string_view bytes, double seconds,
                      const std::function<void(const std::string&)>& taken = {});
    // The board's time runs to `seconds`: a timed key's stop, a silence.
    void Until(double seconds);

    bool Watching() const { return watching_; }
    const Wiring& CurrentWiring() const { return wiring_; }
    int64_t Taken() const { return taken_; }          // commands answered !ok and done
    int64_t Refused() const { return refused_; }      // answered !no
    int64_t Unanswered() const { return unanswered_; } // a bad checksum or no command
    int64_t Halts() const { return halts_; }

    // `text` with its checksum: "!ok,3" -> "!ok,3*HH", the XOR of its bytes.
    static std::string WithChecksum(std::string_view text);

private:
    void Answer(const std::string& text, double seconds, bool thenCount = false);
    void Press(TransportCommand key, double seconds);

    static constexpr size_t LongestLine = 128;  // bytes the board's buffer keeps

    Deck& deck_;
    std::string pending_;                 // a line's bytes before its end
    Wiring wiring_;
    bool watching_ = false;
    double lastGood_ = 0;                 // s, the last command whose checksum was right
    std::optional<double> timedStop_;     // s, when a timed key's stop falls
    std::optional<uint32_t> lastSeq_;
    std::string lastAnswer_;
    int64_t taken_ = 0, refused_ = 0, unanswered_ = 0, halts_ = 0;
};

}  // namespace reelwise::sim
