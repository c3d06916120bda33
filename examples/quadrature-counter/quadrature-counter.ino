// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
//
// A roller sensor for Reelwise on an Arduino Uno or Nano (ATmega328P): two
// optical sensors in quadrature on pins 2 and 3 read a 5-slot chopper disc
// on the roller, 20 events a turn; the board prints its count over USB in
// the protocol of docs/sensor-protocol.md, one count per line with the
// time of its edge (micros()), whenever it moves, and a note once a second
// while the tape stands. A reel sensor on pin 4 (a Hall switch that pulls
// the pin low as the supply reel's magnet passes, once a turn) adds the
// reel's turns to every line from its first pulse on, and a line of its own
// at each pulse, with the count and the time then; a board without one
// never sends them.
//
// It also presses the deck's remote keys on the program's commands
// ("!SEQ,VERB[,VALUE...]*HH", RemoteCommands.h), through an optocoupler or
// a relay on each output, and answers each command "!ok,SEQ*HH" or
// "!no,SEQ,WHY*HH". From its first key until `free` it watches the link:
// a second with no good command, and it presses stop, releases every
// output and prints "!halt,silent*HH". It never records. Until the first
// command that drives them, the key outputs are left floating (inputs), as
// they are while the board restarts, which no wiring takes for a press.
//
//   Sensor A -> pin 2 (INT0)    Sensor B -> pin 3 (INT1)    both to 5 V and GND
//   Reel sensor -> pin 4 (PCINT20, the board's pull-up), 5 V and GND
//   Keys: pin 5 -> stop    pin 6 -> play    pin 7 -> wind forward
//         pin 8 -> wind back    pin 9 -> pause    pin 13 (the LED) lit while it drives
#include <avr/interrupt.h>

#include "QuadratureDecoder.h"
#include "RemoteCommands.h"

namespace {

const uint8_t PinA = 2;
const uint8_t PinB = 3;
const uint8_t PinReel = 4;  // PD4
const unsigned long Baud = 115200;
const unsigned long QuietMs = 1000;  // a note after a second without a count

quadrature::Decoder decoder;
volatile int64_t count = 0;          // written by the edges, read by the loop
volatile uint32_t edgeMicros = 0;    // when the count last changed
volatile uint32_t reelTurns = 0;     // the reel sensor's pulses
volatile int64_t pulseCount = 0;     // the count at the last pulse
volatile uint32_t pulseMicros = 0;   // and its time
volatile bool reelLow = false;       // the reel sensor's line, as last read

void Edge()
{
    decoder.Take(quadrature::State(digitalRead(PinA) == HIGH, digitalRead(PinB) == HIGH));
    if (decoder.Count() != count) {
        count = decoder.Count();
        edgeMicros = micros();
    }
}

// The deck's remote keys, one output each, in the order of remote::Verb's
// keys: stop, play, wind forward, wind back, pause.
const uint8_t KeyPins[5] = {5, 6, 7, 8, 9};
const uint8_t Stop = 0;
const uint8_t NoKey = 0xFF;
const uint8_t PinLed = 13;
const uint32_t MicrosPerMs = 1000;
const uint32_t SilenceMicros = 1000000;  // the heartbeat: a second without a good command

struct Wiring {
    uint16_t pressMs = 100;  // a momentary key's press
    bool low = false;        // an output is pressed by pulling it low
    bool held = false;       // a key stays pressed until the next (stop is always a press)
};

Wiring wiring;
bool outputs = false;        // the key pins driven, no longer floating
uint8_t pressed = NoKey;     // the key whose output is active: one at a time
uint32_t pressedAt = 0;      // micros() when it was
bool timed = false;          // a timed key runs: stop when it ends
uint32_t timedAt = 0;
uint32_t timedMicros = 0;
bool watching = false;       // the heartbeat is watched
bool countAsked = false;     // a drive began: the count goes next, moved or not
uint32_t heardAt = 0;        // micros() of the last good command
remote::LineReader reader;
bool answered = false;       // a command has been answered: `last` holds its sequence
uint16_t lastSequence = 0;
remote::Answer lastAnswer = remote::Answer::Ok;
// Lines waiting for room in the serial port: an answer, and a halt with
// it at most. No command is read while one waits, so answers keep their
// order.
char waiting[2 * remote::AnswerBytes];
uint8_t waitingLength = 0;

void Wait(const char* text, uint8_t length)
{
    for (uint8_t at = 0; at < length && waitingLength < sizeof waiting; ++at)
        waiting[waitingLength++] = text[at];
}

// Sets the outputs to `pressed`: every other key released first, so that
// two keys are never pressed together, then the pressed one.
void Drive()
{
    const uint8_t released = wiring.low ? HIGH : LOW;
    for (uint8_t key = 0; key < 5; ++key) {
        if (key != pressed)
            digitalWrite(KeyPins[key], released);
    }
    if (pressed != NoKey)
        digitalWrite(KeyPins[pressed], wiring.low ? LOW : HIGH);
    digitalWrite(PinLed, watching || pressed != NoKey ? HIGH : LOW);
}

// The key pins become outputs at their released level: set before the
// direction, so that none is pressed for an instant.
void MakeOutputs()
{
    if (outputs)
        return;
    for (uint8_t key = 0; key < 5; ++key) {
        digitalWrite(KeyPins[key], wiring.low ? HIGH : LOW);
        pinMode(KeyPins[key], OUTPUT);
    }
    outputs = true;
}

void Press(uint8_t key, uint32_t now)
{
    MakeOutputs();
    pressed = key;
    pressedAt = now;
    Drive();
}

// Does a command that is new (not a repeat) and taken.
void Do(const remote::Command& command, uint32_t now)
{
    switch (command.verb) {
    case remote::Verb::Beat:
        return;
    case remote::Verb::Free:
        watching = false;
        timed = false;
        pressed = NoKey;
        Drive();
        return;
    case remote::Verb::Deck:
        // A drive begins here: its count follows the answer, moved or not,
        // as the program's reference before any key moves the tape.
        countAsked = true;
        wiring.pressMs = command.value[0];
        wiring.low = command.value[1] == 1;
        wiring.held = command.value[2] == 1;
        MakeOutputs();
        Drive();  // a pressed key at the new polarity, the others released
        return;
    default:
        break;
    }
    // A key: it ends a timed key before it, and starts the heartbeat.
    watching = true;
    timed = command.values == 1;
    timedAt = now;
    timedMicros = timed ? command.value[0] * MicrosPerMs : 0;
    Press(static_cast<uint8_t>(command.verb), now);
}

// A line has come: a command is answered, done once, and is heard.
void Take(const char* text, uint8_t length, uint32_t now)
{
    remote::Command command;
    if (!remote::Parse(text, length, command))
        return;
    heardAt = now;
    if (!answered || command.sequence != lastSequence) {
        answered = true;
        lastSequence = command.sequence;
        lastAnswer = command.answer;
        if (command.answer == remote::Answer::Ok)
            Do(command, now);
    }
    char answer[remote::AnswerBytes];
    Wait(answer, remote::FormatAnswer(lastSequence, lastAnswer, answer));
}

// The keys' times: a momentary press ends, a timed key presses stop, and a
// silent link stops the deck.
void Tick(uint32_t now)
{
    if (timed && now - timedAt >= timedMicros) {
        timed = false;
        Press(Stop, now);
    }
    if (watching && now - heardAt >= SilenceMicros) {
        watching = false;
        timed = false;
        Press(Stop, now);
        char halt[remote::AnswerBytes];
        Wait(halt, remote::FormatHalt(halt));
    }
    if (pressed != NoKey && (pressed == Stop || !wiring.held) &&
        now - pressedAt >= static_cast<uint32_t>(wiring.pressMs) * MicrosPerMs) {
        pressed = NoKey;
        Drive();
    }
}

// What the program sent, as far as it has come, without waiting for more;
// then what is due, and the waiting lines where the port has room.
void Listen()
{
    // A board that only counts leaves the clock alone: micros() holds the
    // interrupts off for a moment, which would delay an edge's, and its time.
    if (!watching && !timed && pressed == NoKey && waitingLength == 0 && Serial.available() == 0)
        return;
    const uint32_t now = micros();
    while (waitingLength == 0 && Serial.available() > 0) {
        if (reader.Take(static_cast<char>(Serial.read())))
            Take(reader.Text(), reader.Length(), now);
    }
    Tick(now);
    if (waitingLength > 0 && Serial.availableForWrite() >= waitingLength) {
        Serial.write(waiting, waitingLength);
        waitingLength = 0;
    }
}

}  // namespace

// The reel sensor's line changed (pins 0 to 7 share this interrupt; only
// pin 4 is enabled): a pulse where it went low.
ISR(PCINT2_vect)
{
    const bool low = digitalRead(PinReel) == LOW;
    if (low && !reelLow) {
        ++reelTurns;
        pulseCount = count;
        pulseMicros = micros();
    }
    reelLow = low;
}

void setup()
{
    pinMode(PinA, INPUT_PULLUP);
    pinMode(PinB, INPUT_PULLUP);
    decoder = quadrature::Decoder(quadrature::State(digitalRead(PinA) == HIGH, digitalRead(PinB) == HIGH));
    attachInterrupt(digitalPinToInterrupt(PinA), Edge, CHANGE);
    attachInterrupt(digitalPinToInterrupt(PinB), Edge, CHANGE);
    pinMode(PinReel, INPUT_PULLUP);
    reelLow = digitalRead(PinReel) == LOW;
    PCMSK2 |= _BV(PCINT20);
    PCICR |= _BV(PCIE2);
    pinMode(PinLed, OUTPUT);
    digitalWrite(PinLed, LOW);
    Serial.begin(Baud);
    Serial.print("# reelwise quadrature counter 1.1\r\n");
}

void loop()
{
    Listen();
    static int64_t sent = -1;
    static uint32_t sentTurns = 0;
    static bool first = true;
    static unsigned long lastLine = 0;
    noInterrupts();
    const int64_t now = count;
    const uint32_t at = edgeMicros;
    const uint32_t turns = reelTurns;
    const int64_t atPulse = pulseCount;
    const uint32_t pulseAt = pulseMicros;
    interrupts();
    char line[44];
    // An answer that waits goes first: a drive's count comes after it.
    const bool room = waitingLength == 0 && Serial.availableForWrite() >= 44;
    // A reel's pulse first, with the count at it: the roller's length of
    // each turn is what the reel tells.
    if (turns != sentTurns && room) {
        Serial.write(line, quadrature::FormatReelLine(atPulse, pulseAt, turns, line));
        sentTurns = turns;
        sent = atPulse;
        lastLine = millis();
    } else if ((first || countAsked || now != sent) && room) {
        // The latest count, as often as the serial port takes it: a line
        // that waits is replaced by a newer one, never queued behind it.
        const uint8_t length = turns != 0 ? quadrature::FormatReelLine(now, at, turns, line)
                                          : quadrature::FormatTimedLine(now, at, line);
        Serial.write(line, length);
        sent = now;
        first = false;
        countAsked = false;
        lastLine = millis();
    } else if (millis() - lastLine >= QuietMs) {
        Serial.print("# alive\r\n");
        lastLine = millis();
    }
}
