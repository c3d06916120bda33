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
//   Sensor A -> pin 2 (INT0)    Sensor B -> pin 3 (INT1)    both to 5 V and GND
//   Reel sensor -> pin 4 (PCINT20, the board's pull-up), 5 V and GND
#include <avr/interrupt.h>

#include "QuadratureDecoder.h"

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
    Serial.begin(Baud);
    Serial.print("# reelwise quadrature counter 1.0\r\n");
}

void loop()
{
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
    const bool room = Serial.availableForWrite() >= 44;
    // A reel's pulse first, with the count at it: the roller's length of
    // each turn is what the reel tells.
    if (turns != sentTurns && room) {
        Serial.write(line, quadrature::FormatReelLine(atPulse, pulseAt, turns, line));
        sentTurns = turns;
        sent = atPulse;
        lastLine = millis();
    } else if ((first || now != sent) && room) {
        // The latest count, as often as the serial port takes it: a line
        // that waits is replaced by a newer one, never queued behind it.
        const uint8_t length = turns != 0 ? quadrature::FormatReelLine(now, at, turns, line)
                                          : quadrature::FormatTimedLine(now, at, line);
        Serial.write(line, length);
        sent = now;
        first = false;
        lastLine = millis();
    } else if (millis() - lastLine >= QuietMs) {
        Serial.print("# alive\r\n");
        lastLine = millis();
    }
}
