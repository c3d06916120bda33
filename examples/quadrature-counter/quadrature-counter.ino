// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
//
// A roller sensor for Reelwise on an Arduino Uno or Nano (ATmega328P): two
// optical sensors in quadrature on pins 2 and 3 read a 5-slot chopper disc
// on the roller, 20 events a turn; the board prints its count over USB in
// the protocol of docs/sensor-protocol.md, one count per line with the
// time of its edge (micros()), whenever it moves, and a note once a second
// while the tape stands.
//
//   Sensor A -> pin 2 (INT0)    Sensor B -> pin 3 (INT1)    both to 5 V and GND
#include "QuadratureDecoder.h"

namespace {

const uint8_t PinA = 2;
const uint8_t PinB = 3;
const unsigned long Baud = 115200;
const unsigned long QuietMs = 1000;  // a note after a second without a count

quadrature::Decoder decoder;
volatile int64_t count = 0;          // written by the edges, read by the loop
volatile uint32_t edgeMicros = 0;    // when the count last changed

void Edge()
{
    decoder.Take(quadrature::State(digitalRead(PinA) == HIGH, digitalRead(PinB) == HIGH));
    if (decoder.Count() != count) {
        count = decoder.Count();
        edgeMicros = micros();
    }
}

}  // namespace

void setup()
{
    pinMode(PinA, INPUT_PULLUP);
    pinMode(PinB, INPUT_PULLUP);
    decoder = quadrature::Decoder(quadrature::State(digitalRead(PinA) == HIGH, digitalRead(PinB) == HIGH));
    attachInterrupt(digitalPinToInterrupt(PinA), Edge, CHANGE);
    attachInterrupt(digitalPinToInterrupt(PinB), Edge, CHANGE);
    Serial.begin(Baud);
    Serial.print("# reelwise quadrature counter 1.0\r\n");
}

void loop()
{
    static int64_t sent = -1;
    static bool first = true;
    static unsigned long lastLine = 0;
    noInterrupts();
    const int64_t now = count;
    const uint32_t at = edgeMicros;
    interrupts();
    char line[34];
    // The latest count, as often as the serial port takes it: a line that
    // waits is replaced by a newer one, never queued behind it.
    if ((first || now != sent) && Serial.availableForWrite() >= 33) {
        Serial.write(line, quadrature::FormatTimedLine(now, at, line));
        sent = now;
        first = false;
        lastLine = millis();
    } else if (millis() - lastLine >= QuietMs) {
        Serial.print("# alive\r\n");
        lastLine = millis();
    }
}
