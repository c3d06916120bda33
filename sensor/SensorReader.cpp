// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sensor/SensorReader.h"

namespace reelwise {

// Hands arriving bytes to a line splitter whose two callbacks parse each line and file the result
// in the caller's round. The callbacks capture this object and reach that round through round_,
// which is set only while Feed runs. Restart begins a new connection: it resets the flags for
// counts, references and hearing, but the running total of skipped lines goes on.
SensorReader::SensorReader()
    : splitter_(
          [this](std::string_view text) {
              const SensorLine line = ParseSensorLine(text);
              heard_ = heard_ || line.kind != SensorLine::Kind::Skipped;
              switch (line.kind) {
              case SensorLine::Kind::Count:
                  round_->counts.push_back({line.count, nextIsReference_, line.boardMicroseconds, arrival_, line.reelTurns});
                  // Only a count clears the mark, so notes or answers after a start note leave it
                  // for the next count.
                  nextIsReference_ = false;
                  counted_ = true;
                  break;
              case SensorLine::Kind::Start:
                  nextIsReference_ = true;  // the board's count begins anew
                  round_->answers.push_back({BoardAnswer::Kind::Started, 0, {}});
                  break;
              case SensorLine::Kind::Answer:
                  round_->answers.push_back(line.answer);
                  break;
              case SensorLine::Kind::Note:
                  break;
              case SensorLine::Kind::Skipped:
                  Skip();
                  break;
              }
          },
          [this] { Skip(); })
{
}

void SensorReader::Skip()
{
    ++round_->skipped;
    ++skipped_;
}

void SensorReader::Feed(std::string_view bytes, Round& round, std::chrono::steady_clock::time_point arrival)
{
    round_ = &round;
    arrival_ = arrival;
    splitter_.Feed(bytes);
    round_ = nullptr;
}

void SensorReader::Restart(Round& round)
{
    splitter_.Restart();
    heard_ = false;
    nextIsReference_ = true;
    counted_ = false;
    round.reconnected = true;
}

}  // namespace reelwise
