// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sim/WaveringRun.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <stdexcept>

namespace reelwise::sim {
namespace {

// The run of one sine term of the speed, sin(2 pi hz t) times `depth`,
// integrated from 0: depth (1 - cos(2 pi hz t)) / (2 pi hz); none at 0 Hz.
double Wavered(double depth, double hz, double seconds)
{
    if (depth == 0 || !(hz > 0))
        return 0;
    const double w = 2 * std::numbers::pi * hz;
    return depth * (1 - std::cos(w * seconds)) / w;
}

}  // namespace

double WaveringTape::Run(double seconds) const
{
    return speed * (seconds + Wavered(wow, wowHz, seconds) + Wavered(flutter, flutterHz, seconds));
}

WaveringRun::WaveringRun(const Settings& settings)
    : settings_(settings), roller_(settings.roller), board_(settings.board)
{
    // The speed must stay forward: the wavering under the whole of it.
    const WaveringTape& tape = settings.tape;
    if (!(tape.speed > 0) || !(std::abs(tape.wow) + std::abs(tape.flutter) < 1) || !(tape.wowHz >= 0) ||
        !(tape.flutterHz >= 0))
        throw std::invalid_argument("a wavering tape needs a forward speed, wavering less than itself");
    board_.Start(0);
}

void WaveringRun::RunUntil(double seconds, const LineSink& lines, const EdgeSink& edges)
{
    while (now_ < seconds) {
        const double next = std::min(seconds, now_ + StepSeconds);
        crossings_.clear();
        roller_.Move(settings_.tape.Run(next) - settings_.tape.Run(now_), crossings_);
        for (const Roller::Crossing& crossing : crossings_) {
            const double at = now_ + crossing.fraction * (next - now_);
            board_.Edge(at, crossing.count);
            if (edges)
                edges(at, crossing.count);
        }
        board_.Until(next);
        now_ = next;
        while (const std::optional<SimulatedLine> line = board_.Arrived(now_))
            lines(*line);
    }
}

SensorBoard::Settings EvenBoard()
{
    SensorBoard::Settings board;
    board.clockPpm = 0;
    board.jitterMicros = 0;
    board.linesPerSecond = 1e9;  // a line takes 1 ns: never full, never late
    board.latencyLow = 0;
    board.latencyHigh = 0;
    board.reelSensor = false;
    return board;
}

}  // namespace reelwise::sim
