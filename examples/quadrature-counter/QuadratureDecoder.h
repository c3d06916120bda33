// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
//
// The counting of a roller sensor's board, in plain C++ that the board's
// compiler (avr-gcc, for an ATmega328P) and the host's both build, so that
// the host's tests check what the board runs.
//
// Two sensors A and B, a quarter of a slot apart, read a chopper disc of 5
// slots on the roller's shaft: every edge of either is one event, 20 a
// turn, and the order of the edges tells the direction. The decoder turns
// each new reading of the two lines into a step of -1, 0 or +1; a reading
// with both lines changed at once (an edge missed) moves nothing and is
// counted as a miss.
#ifndef REELWISE_QUADRATURE_DECODER_H
#define REELWISE_QUADRATURE_DECODER_H

#include <stdint.h>

namespace quadrature {

// The lines as two bits: A is bit 1, B is bit 0.
inline uint8_t State(bool a, bool b)
{
    return static_cast<uint8_t>((a ? 2 : 0) | (b ? 1 : 0));
}

// The step from one reading to the next: forward runs 00, 01, 11, 10
// (B leads), back the other way.
inline int8_t Step(uint8_t from, uint8_t to)
{
    // Indexed by from * 4 + to; 2 marks a reading with both lines changed.
    static const int8_t steps[16] = {0, 1, -1, 2, -1, 0, 2, 1, 1, 2, 0, -1, 2, -1, 1, 0};
    return steps[(from & 3) * 4 + (to & 3)];
}

class Decoder {
public:
    explicit Decoder(uint8_t state = 0) : state_(state & 3) {}

    // Takes a new reading of the lines; the count moves with it.
    void Take(uint8_t state)
    {
        const int8_t step = Step(state_, state);
        state_ = state & 3;
        if (step == 2)
            ++missed_;
        else
            count_ += step;
    }

    int64_t Count() const { return count_; }
    uint32_t Missed() const { return missed_; }

private:
    uint8_t state_;
    int64_t count_ = 0;
    uint32_t missed_ = 0;
};

// The decimal digits of a value, its sign first, into `text`; their
// length. The board's serial library prints no 64-bit numbers.
inline uint8_t FormatDecimal(int64_t value, char* text)
{
    char digits[20];
    uint8_t length = 0;
    // The magnitude, unsigned, so that the lowest count has one too.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    do {
        digits[length++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    uint8_t at = 0;
    if (value < 0)
        text[at++] = '-';
    while (length > 0)
        text[at++] = digits[--length];
    return at;
}

// The count as the protocol's line, "-1234\r\n", into `text` (at least 23
// bytes); its length.
inline uint8_t FormatLine(int64_t count, char* text)
{
    uint8_t at = FormatDecimal(count, text);
    text[at++] = '\r';
    text[at++] = '\n';
    return at;
}

// The count with the board's time of its edge, in microseconds of the
// 32-bit register that micros() reads: "1234,5000000\r\n", at most 33
// bytes.
inline uint8_t FormatTimedLine(int64_t count, uint32_t microseconds, char* text)
{
    uint8_t at = FormatDecimal(count, text);
    text[at++] = ',';
    at = static_cast<uint8_t>(at + FormatDecimal(static_cast<int64_t>(microseconds), text + at));
    text[at++] = '\r';
    text[at++] = '\n';
    return at;
}

// The same with the supply reel's turns, the pulses of its sensor in a
// 32-bit register: "1234,5000000,17\r\n", at most 44 bytes.
inline uint8_t FormatReelLine(int64_t count, uint32_t microseconds, uint32_t turns, char* text)
{
    uint8_t at = static_cast<uint8_t>(FormatTimedLine(count, microseconds, text) - 2);
    text[at++] = ',';
    at = static_cast<uint8_t>(at + FormatDecimal(static_cast<int64_t>(turns), text + at));
    text[at++] = '\r';
    text[at++] = '\n';
    return at;
}

}  // namespace quadrature

#endif
