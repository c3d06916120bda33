// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
//
// The commands that the program sends the board to press the deck's remote
// keys, and the board's answers, in plain C++ that the board's compiler
// (avr-gcc) and the host's both build, as QuadratureDecoder.h is.
//
// A command is a line "!SEQ,VERB[,VALUE...]*HH", HH the XOR of every byte
// before the '*' in two hex digits:
//   "!7,fwd,80*6B"      -> sequence 7, Verb::Forward, one value 80, Answer::Ok
//   "!8,record*HH"      -> Answer::NoVerb (the board never records)
//   "!9,play,0*HH"      -> Answer::NoValue (a key's time is 1 to 10000 ms)
//   "!9,play*31"        -> no command: a wrong sum (30) gets no answer
// A line that is no command (no '!', no sequence, a wrong sum) is not
// answered at all, since an answer names a sequence; the program sends it
// again.
#ifndef REELWISE_REMOTE_COMMANDS_H
#define REELWISE_REMOTE_COMMANDS_H

#include <stdint.h>

namespace remote {

// The longest line taken, its end (LF or CR LF) not counted: a longer one
// is dropped whole, never cut and read in part.
const uint8_t LineBytes = 80;

// Gathers the serial port's bytes into lines, one byte at a time, so that
// the board's loop reads what has come and never waits for the rest.
class LineReader {
public:
    // Takes the next byte; true where it ended a line that fits, which
    // Text() and Length() then hold (its CR LF or LF left out) until the
    // next byte.
    bool Take(char byte)
    {
        if (ended_) {
            length_ = 0;
            overlong_ = false;
            ended_ = false;
        }
        if (byte == '\n') {
            ended_ = true;
            if (length_ > 0 && text_[length_ - 1] == '\r')
                --length_;
            return !overlong_ && length_ <= LineBytes;
        }
        // One byte more than a line holds, for the CR of a line of 80 bytes;
        // past it the line is too long whatever follows.
        if (length_ > LineBytes)
            overlong_ = true;
        else
            text_[length_++] = byte;
        return false;
    }

    const char* Text() const { return text_; }
    uint8_t Length() const { return length_; }

private:
    char text_[LineBytes + 1] = {};
    uint8_t length_ = 0;
    bool overlong_ = false;
    bool ended_ = false;
};

enum class Verb : uint8_t { Stop, Play, Forward, Back, Pause, Beat, Free, Deck };

enum class Answer : uint8_t { Ok, NoVerb, NoValue };

// A key's time with a value: how long before the board presses stop.
const uint16_t LongestKeyMs = 10000;
// The deck's wiring: a momentary key's press.
const uint16_t ShortestPressMs = 10;
const uint16_t LongestPressMs = 1000;

struct Command {
    uint16_t sequence = 0;
    Verb verb = Verb::Beat;
    Answer answer = Answer::Ok;
    uint8_t values = 0;           // how many values follow the verb
    uint16_t value[3] = {0, 0, 0};  // the values, where the answer is Ok
};

// The XOR of `length` bytes of `text`.
inline uint8_t Checksum(const char* text, uint8_t length)
{
    uint8_t sum = 0;
    for (uint8_t at = 0; at < length; ++at)
        sum = static_cast<uint8_t>(sum ^ static_cast<uint8_t>(text[at]));
    return sum;
}

// A hex digit's value, either case; 16 where the byte is none.
inline uint8_t HexDigit(char digit)
{
    if (digit >= '0' && digit <= '9')
        return static_cast<uint8_t>(digit - '0');
    if (digit >= 'A' && digit <= 'F')
        return static_cast<uint8_t>(digit - 'A' + 10);
    if (digit >= 'a' && digit <= 'f')
        return static_cast<uint8_t>(digit - 'a' + 10);
    return 16;
}

// The decimal number in text[from, to): true with `value` where it is 1 to
// 5 digits (leading zeros allowed) of at most 65535.
inline bool ReadNumber(const char* text, uint8_t from, uint8_t to, uint16_t& value)
{
    if (to <= from || to - from > 5)
        return false;
    uint32_t number = 0;
    for (uint8_t at = from; at < to; ++at) {
        if (text[at] < '0' || text[at] > '9')
            return false;
        number = number * 10 + static_cast<uint32_t>(text[at] - '0');
    }
    if (number > 65535)
        return false;
    value = static_cast<uint16_t>(number);
    return true;
}

// Whether text[from, to) is `word`.
inline bool Is(const char* text, uint8_t from, uint8_t to, const char* word)
{
    uint8_t at = from;
    while (at < to && *word != '\0' && text[at] == *word) {
        ++at;
        ++word;
    }
    return at == to && *word == '\0';
}

// Reads a line (its end left out) into `command`: false where it is no
// command, to be left unanswered; true with the command and its answer.
inline bool Parse(const char* text, uint8_t length, Command& command)
{
    // "!", a sequence of one digit, "*HH": 5 bytes at least.
    if (length < 5 || text[0] != '!' || text[length - 3] != '*')
        return false;
    const uint8_t star = static_cast<uint8_t>(length - 3);
    const uint8_t high = HexDigit(text[star + 1]);
    const uint8_t low = HexDigit(text[star + 2]);
    if (high > 15 || low > 15 || Checksum(text, star) != high * 16 + low)
        return false;
    // The fields between the '!' and the '*', split at commas.
    uint8_t end = 1;
    while (end < star && text[end] != ',')
        ++end;
    if (!ReadNumber(text, 1, end, command.sequence))
        return false;
    command.verb = Verb::Beat;
    command.answer = Answer::Ok;
    command.values = 0;
    if (end == star) {
        command.answer = Answer::NoVerb;
        return true;
    }
    const uint8_t verbAt = static_cast<uint8_t>(end + 1);
    end = verbAt;
    while (end < star && text[end] != ',')
        ++end;
    static const char* const names[] = {"stop", "play", "fwd", "back", "pause", "beat", "free", "deck"};
    uint8_t verb = 0;
    while (verb < 8 && !Is(text, verbAt, end, names[verb]))
        ++verb;
    if (verb == 8) {
        command.answer = Answer::NoVerb;
        return true;
    }
    command.verb = static_cast<Verb>(verb);
    while (end < star) {
        const uint8_t valueAt = static_cast<uint8_t>(end + 1);
        end = valueAt;
        while (end < star && text[end] != ',')
            ++end;
        if (command.values == 3 || !ReadNumber(text, valueAt, end, command.value[command.values])) {
            command.answer = Answer::NoValue;
            return true;
        }
        ++command.values;
    }
    bool fits = false;
    switch (command.verb) {
    case Verb::Play:
    case Verb::Forward:
    case Verb::Back:
        // A timed key: stop after so many milliseconds.
        fits = command.values == 0 || (command.values == 1 && command.value[0] >= 1 && command.value[0] <= LongestKeyMs);
        break;
    case Verb::Deck:
        // PULSE, LOW, HELD: a press in ms, and two switches.
        fits = command.values == 3 && command.value[0] >= ShortestPressMs && command.value[0] <= LongestPressMs &&
               command.value[1] <= 1 && command.value[2] <= 1;
        break;
    default:
        fits = command.values == 0;
        break;
    }
    if (!fits)
        command.answer = Answer::NoValue;
    return true;
}

// Ends the line in `text` (`length` bytes so far) with its sum, "*HH\r\n";
// the line's length.
inline uint8_t EndLine(char* text, uint8_t length)
{
    static const char hex[] = "0123456789ABCDEF";
    const uint8_t sum = Checksum(text, length);
    text[length++] = '*';
    text[length++] = hex[sum >> 4];
    text[length++] = hex[sum & 15];
    text[length++] = '\r';
    text[length++] = '\n';
    return length;
}

// Copies `word` into `text` at `at`; the new length.
inline uint8_t Append(char* text, uint8_t at, const char* word)
{
    while (*word != '\0')
        text[at++] = *word++;
    return at;
}

// The longest line the board answers with: "!no,65535,value*HH\r\n".
const uint8_t AnswerBytes = 20;

// The answer to a command, "!ok,7*HH\r\n" or "!no,7,verb*HH\r\n", into
// `text` (AnswerBytes at least); its length.
inline uint8_t FormatAnswer(uint16_t sequence, Answer answer, char* text)
{
    uint8_t at = Append(text, 0, answer == Answer::Ok ? "!ok," : "!no,");
    char digits[5];
    uint8_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + sequence % 10);
        sequence = static_cast<uint16_t>(sequence / 10);
    } while (sequence != 0);
    while (count > 0)
        text[at++] = digits[--count];
    if (answer == Answer::NoVerb)
        at = Append(text, at, ",verb");
    else if (answer == Answer::NoValue)
        at = Append(text, at, ",value");
    return EndLine(text, at);
}

// The line of a board that heard no command for a second and stopped the
// deck: "!halt,silent*HH\r\n", 19 bytes, into `text`; its length.
inline uint8_t FormatHalt(char* text)
{
    return EndLine(text, Append(text, 0, "!halt,silent"));
}

}  // namespace remote

#endif
