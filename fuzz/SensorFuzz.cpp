// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Any bytes a port can bring, cut into reads anywhere, read into a board's
// counts and applied to the counter in any mode at any roller: the counts
// and the skipped lines do not depend on where the reads were cut; no
// undefined behaviour (the sanitizers watch); and the counter's metrage is
// its count's after every count, whatever the board sends. The deck takes
// them as the windows do, with the board's times and reel turns where the
// lines have them: its speed and the tape on the supply reel are finite
// figures or none. The board's answers among them are the same however
// cut, and a deck's link that takes them sends only whole commands.

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "counter/Counter.h"
#include "deck/TapeDeck.h"
#include "fuzz/FuzzCheck.h"
#include "sensor/DeckLink.h"
#include "sensor/SensorReader.h"
#include "tape/TapeTexts.h"

namespace {

using namespace reelwise;
using reelwise::fuzz::Check;

SensorReader::Round ReadInCuts(std::string_view bytes, size_t cut, bool newConnection)
{
    SensorReader reader;
    SensorReader::Round round;
    if (newConnection)
        reader.Restart(round);
    for (size_t at = 0; at < bytes.size(); at += cut)
        reader.Feed(bytes.substr(at, cut), round);
    return round;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    // The first bytes choose the reads' size, the mode and the roller.
    const size_t cut = size_t{data[0]} % 17 + 1;
    const int mode = data[1] % 5 - 1;  // -1 (none) to 3
    const uint32_t diameter = uint32_t{data[2]} * 257000 + data[3];  // um, 0 to 65535 mm and a little
    const std::string_view bytes(reinterpret_cast<const char*>(data + 4), size - 4);
    for (const bool newConnection : {false, true}) {
        const SensorReader::Round whole = ReadInCuts(bytes, bytes.size() + 1, newConnection);
        const SensorReader::Round cutUp = ReadInCuts(bytes, cut, newConnection);
        Check(whole.counts == cutUp.counts && whole.skipped == cutUp.skipped && whole.answers == cutUp.answers,
              "the counts depend on where the reads were cut");
        // The board's answers, whatever they are, taken by a link that
        // drives: it never sends a line that is not a whole command.
        DeckLink link;
        link.Press(DeckKey::Play, 0, 0);
        double now = 0;
        for (const BoardAnswer& answer : whole.answers) {
            const std::string sent = link.Due(now);
            Check(sent.empty() || (sent.front() == '!' && sent.back() == '\n'), "the link sent a broken command");
            link.Take(answer, now);
            now += 0.1;
        }
        TapeDeck deck;
        Counter roller;
        roller.FDiameter = diameter;
        deck.RestoreCounter(roller);
        const Counter& counter = deck.CounterState();
        // Arrivals a millisecond apart, from a fixed point: the same run
        // every time.
        auto arrival = TapeDeck::Clock::time_point{} + std::chrono::hours(1);
        for (SensorCount count : whole.counts) {
            count.arrival = arrival += std::chrono::milliseconds(1);
            deck.TakeSensorCount(count, mode);
            Check(counter.FMetrage == counter.EventsToMetrage(counter.FEvents), "the metrage is not the count's");
            const SpeedReading speed = deck.Speed(arrival);
            Check(!speed.measured || (std::isfinite(speed.micrometresPerSecond) &&
                                      std::isfinite(speed.uncertaintyPercent)),
                  "a speed that is no number");
            const ReelEstimate reel = deck.ReelRemaining();
            Check(reel.state != ReelEstimate::State::Known ||
                      (std::isfinite(reel.remaining) && std::isfinite(reel.remainingUncertainty) &&
                       std::isfinite(reel.thickness)),
                  "a reel's figure that is no number");
            Check(!ReelLine(reel, counter.FSpeed).empty() || reel.state == ReelEstimate::State::None,
                  "a reel's figure that reads as nothing");
        }
    }
    return 0;
}
