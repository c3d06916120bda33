// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sim/BoardRemote.h"

#include <cstdio>
#include <vector>

#include "sim/Deck.h"

namespace reelwise::sim {

namespace {


// Runs a checked line protocol against a simulated deck. ReceiveBytes gathers bytes into lines;
// Receive first lets Until press the stops already due, then checks the line, answers it and
// presses its key. Answers and keys are handed to the deck with the time they fall at. The
// sequence number, last answer, watch and timed stop are kept between lines, so calls should come
// in order of time.
constexpr int64_t MaxSeq = 65535;
constexpr int64_t MinPulseMs = 10;
constexpr int64_t MaxPulseMs = 1000;

// A whole number of at most 5 digits, no sign, no blank: "80" -> 80,
// "" or "+8" or "123456" -> nothing. Five digits hold every value a
// command takes (65535 at most).
std::optional<int64_t> Whole(std::string_view text)
{
    if (text.empty() || text.size() > 5)
        return std::nullopt;
    int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Takes either case, though WithChecksum writes capitals; -1 marks any other character, so Receive
// can drop the line.
int Hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The cast keeps a byte above 127 from being sign-extended, so the result stays within 0 to 255
// and can equal two hex digits.
unsigned Xor(std::string_view text)
{
    unsigned sum = 0;
    for (const char c : text)
        sum ^= static_cast<unsigned char>(c);
    return sum;
}

// Gives at least one field, even for empty text, so Receive may read the first unchecked.
// "3,fwd,80" gives "3", "fwd" and "80"; "3," gives "3" and an empty field. The fields are views
// into the caller's text and live no longer than it.
std::vector<std::string_view> Split(std::string_view text)
{
    std::vector<std::string_view> fields;
    while (true) {
        const size_t comma = text.find(',');
        fields.push_back(text.substr(0, comma));
        if (comma == std::string_view::npos)
            return fields;
        text.remove_prefix(comma + 1);
    }
}

}  // namespace

BoardRemote::BoardRemote(Deck& deck) : deck_(deck) {}

std::string BoardRemote::WithChecksum(std::string_view text)
{
    // Room for the star, two digits and the ending zero.
    char sum[4];
    std::snprintf(sum, sizeof sum, "*%02X", Xor(text) & 0xFFu);
    return std::string(text) + sum;
}

// Keeps the finished answer, checksum included, so that a repeated command gets the same bytes
// back.
void BoardRemote::Answer(const std::string& text, double seconds, bool thenCount)
{
    lastAnswer_ = WithChecksum(text);
    deck_.Say(lastAnswer_, seconds, thenCount);
}

// Any key cancels the stop still due from an earlier timed key; otherwise that stop would cut the
// new key short.
void BoardRemote::Press(TransportCommand key, double seconds)
{
    timedStop_.reset();
    deck_.Command(key, seconds);
}

void BoardRemote::Until(double seconds)
{
    // The two may fall in either order: the earlier acts first.
    while (true) {
        const std::optional<double> silence =
            watching_ ? std::optional<double>(lastGood_ + HeartbeatSeconds) : std::nullopt;
        // On a tie the timed stop goes first and the silence follows on the next pass. With the
        // last good command at 2.0 s, a stop due at 2.3 s is pressed, then the halt comes at 3.0
        // s; a stop due at 5.0 s is cancelled by the halt's own Press.
        if (timedStop_ && *timedStop_ <= seconds && (!silence || *timedStop_ <= *silence)) {
            // Copied first, because Press empties timedStop_.
            const double at = *timedStop_;
            Press(TransportCommand::Stop, at);
            continue;
        }
        if (silence && *silence <= seconds) {
            Press(TransportCommand::Stop, *silence);
            watching_ = false;
            ++halts_;
            deck_.Say(WithChecksum("!halt,silent"), *silence);
            continue;
        }
        return;
    }
}

void BoardRemote::ReceiveBytes(std::string_view bytes, double seconds,
                               const std::function<void(const std::string&)>& taken)
{
    for (const char byte : bytes) {
        if (byte != '\n') {
            if (pending_.size() < LongestLine)
                pending_ += byte;
            continue;
        }
        // Receive returns nothing, so a risen count is the sign that the line was carried out. A
        // repeated or refused line leaves it as it was and is not passed on.
        const int64_t before = taken_;
        Receive(pending_, seconds);
        if (taken_ > before && taken)
            taken(pending_);
        pending_.clear();
    }
}

void BoardRemote::Receive(std::string_view line, double seconds)
{
    // Must come before lastGood_ is renewed: a line arriving after the silence has run out cannot
    // undo the halt.
    Until(seconds);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    // !SEQ,VERB[,VALUE...]*HH: the checksum covers everything before the *.
    const size_t star = line.rfind('*');
    // Exactly two characters must follow the last star, which makes both digit reads below valid.
    if (line.empty() || line.front() != '!' || star == std::string_view::npos || line.size() != star + 3) {
        ++unanswered_;
        return;
    }
    const int high = Hex(line[star + 1]), low = Hex(line[star + 2]);
    const std::string_view body = line.substr(0, star);
    // "*3A" reads as 3 * 16 + 10 = 58, to be matched by the XOR of the body, its "!" included.
    if (high < 0 || low < 0 || static_cast<unsigned>(high * 16 + low) != Xor(body)) {
        ++unanswered_;
        return;
    }
    const std::vector<std::string_view> fields = Split(body.substr(1));
    const std::optional<int64_t> seq = Whole(fields[0]);
    if (!seq || *seq > MaxSeq || fields.size() < 2) {
        ++unanswered_;
        return;
    }
    // A command whose checksum is right: the program is there.
    lastGood_ = seconds;
    const auto number = static_cast<uint32_t>(*seq);
    // Only the latest number is remembered, and none before the first command. A repeat still
    // renews lastGood_, so it counts as a heartbeat.
    if (lastSeq_ == number) {
        // Sent again, as the program does when an answer is late: the
        // answer again, the key not twice.
        deck_.Say(lastAnswer_, seconds);
        return;
    }
    // Stored before the verb is checked, so a repeated bad command gets its refusal again without
    // being counted twice.
    lastSeq_ = number;
    const std::string seqText = std::to_string(*seq);
    const std::string_view verb = fields[1];
    const size_t values = fields.size() - 2;
    // A refusal leaves the wiring, the watch and any timed stop as they were.
    const auto refuse = [&](const char* why) {
        ++refused_;
        Answer("!no," + seqText + "," + why, seconds);
    };

    // The key a verb presses: none for beat, free and deck.
    std::optional<TransportCommand> key;
    std::optional<int64_t> ms;
    if (verb == "stop" || verb == "pause" || verb == "beat" || verb == "free") {
        if (values != 0)
            return refuse("value");
        if (verb == "stop")
            key = TransportCommand::Stop;
        else if (verb == "pause")
            key = TransportCommand::Pause;
    } else if (verb == "play" || verb == "fwd" || verb == "back") {
        if (values > 1)
            return refuse("value");
        if (values == 1) {
            ms = Whole(fields[2]);
            // "fwd," has one empty value and is refused; plain "fwd" has none and runs with no
            // timed stop.
            if (!ms || *ms < 1 || *ms > LongestKeyMs)
                return refuse("value");
        }
        key = verb == "play"  ? TransportCommand::Play
              : verb == "fwd" ? TransportCommand::WindForward
                              : TransportCommand::WindBack;
    } else if (verb == "deck") {
        if (values != 3)
            return refuse("value");
        const std::optional<int64_t> pulse = Whole(fields[2]), activeLow = Whole(fields[3]), held = Whole(fields[4]);
        if (!pulse || *pulse < MinPulseMs || *pulse > MaxPulseMs || !activeLow || *activeLow > 1 || !held || *held > 1)
            return refuse("value");
        wiring_ = {static_cast<int>(*pulse), *activeLow == 1, *held == 1};
    } else {
        return refuse("verb");
    }

    ++taken_;
    // A drive begins with `deck`: its answer brings the count, the
    // program's reference before the tape moves.
    Answer("!ok," + seqText, seconds, verb == "deck");
    // Presses no key: the tape keeps doing what it did, now without a heartbeat to keep up.
    if (verb == "free") {
        watching_ = false;
        timedStop_.reset();
        return;
    }
    // beat and deck end here; they renew the heartbeat but do not start the watch.
    if (!key)
        return;
    watching_ = true;
    Press(*key, seconds);
    if (ms) {
        // So many milliseconds on the board's clock, which runs fast by its ppm.
        const double ppm = deck_.Parameters().board.clockPpm;
        // Set after Press, which would clear it. For "fwd,80" at 2 s with a clock 100 ppm fast,
        // the stop falls at 2 + 0.08 / 1.0001, about 2.079992 s.
        timedStop_ = seconds + static_cast<double>(*ms) / 1000 / (1 + ppm * 1e-6);
    }
}

}  // namespace reelwise::sim
