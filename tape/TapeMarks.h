// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace reelwise {

// A place on the tape: where the tape was, in the roller's events counted
// from where the tape was first counted, when the mark was set. A mark is
// known by its id, which it keeps while others come and go (the zero mark's
// is 0): what a user picked, such as the mark a tape starts at, names it by
// its id, never by its place in the list. The settings file keeps a mark
// under its id ("Mark7=800,Chorus").
struct Mark {
    std::string name;
    int64_t events = 0;
    int32_t id = 0;

    bool operator==(const Mark&) const = default;
};

// Where the tape is and the marks set on it. The position is the sum of
// every movement of the tape (the steps, the sensor's counts), never
// wrapped: a wrap of the counter's display moves no mark. A typed count or
// Reset moves the display, not the tape; Reset sets the zero mark where the
// tape is, so that the zero the display shows and the zero mark agree.
//
// Positions are kept in events, not micrometres: they are what the roller
// measured, so a roller calibrated later corrects every distance at once.
// They stay within +-MaxEvents (2^36 events, more than 400,000 km on a
// 40 mm roller), which keeps every metrage of them exact.
//
// The zero mark is always the first and is neither renamed nor removed.
class TapeMarks {
public:
    static constexpr int64_t MaxEvents = int64_t{1} << 36;
    static constexpr const char* ZeroName = "Zero";
    static constexpr int32_t ZeroId = 0;
    // Ids run from 1 to MaxId: no tape carries more marks, and a settings
    // file is never read on for ever.
    static constexpr int32_t MaxId = 10000;
    // A name "Mark N" counts for the next mark's name only with N up to
    // this: a name with a larger number is a name like any other, so the
    // next number never runs past 64 bits.
    static constexpr int64_t MaxNameNumber = 999999999;

    TapeMarks();

    int64_t Here() const { return here_; }
    // The tape moved by `events` (either sign); held at +-MaxEvents.
    void Move(int64_t events);
    // Where a stored tape was: its position and marks, each held to
    // +-MaxEvents; the first mark is the zero mark (id 0), whatever its name
    // and id. A later mark keeps its id where that is 1 to MaxId and no
    // other mark's; one without gets the next free id.
    void Restore(int64_t here, std::vector<Mark> marks);

    const std::vector<Mark>& Marks() const { return marks_; }
    // The mark of an id; none where no mark has it.
    const Mark* Find(int32_t id) const;
    // A mark at the tape's place, named "Mark N" with the lowest N above
    // every "Mark N" there is, with the id after the highest (the lowest
    // free one once MaxId is taken); its id, none when every id is taken.
    std::optional<int32_t> Add();
    // False for the zero mark, an id no mark has, or an empty name;
    // control characters become blanks.
    bool Rename(int32_t id, const std::string& name);
    bool Remove(int32_t id);
    // The zero mark where the tape is now (Reset).
    void ZeroHere() { marks_.front().events = here_; }
    // A new tape: no marks but the zero mark, here.
    void NewTape();

private:
    std::optional<int32_t> FreeId() const;

    int64_t here_ = 0;
    std::vector<Mark> marks_;
};

// How far a mark lies from the tape's place, as the counter measures it:
// the metrage of the events between them with the roller's diameter
// (micrometres, positive when the mark is ahead), and the time that takes
// to play at a tape speed (10 um/s), in tenths of a second truncated
// toward zero; no time at a speed of 0.
//   1000 events ahead, 37.9 mm, 19.05 cm/s -> 5953294 um, 312 tenths
struct Distance {
    int64_t metrage = 0;                // micrometres
    std::optional<int64_t> tenths;      // playing time
};
Distance DistanceBetween(int64_t fromEvents, int64_t toEvents, uint32_t diameter, int32_t speed);

// The playing time of a metrage at a tape speed (10 um/s), in tenths of a
// second truncated toward zero; nothing at a speed of 0 or below. The
// metrage is whole micrometres, or a measured one (double) whose tenths
// lie within 64 bits.
//   PlayingTenths(int64_t{1905000}, 1905) -> 1000
//   PlayingTenths(-2857.5, 1905) -> -1
template <class Micrometres>
    requires std::same_as<Micrometres, int64_t> || std::same_as<Micrometres, double>
std::optional<int64_t> PlayingTenths(Micrometres metrage, int32_t speed)
{
    if (speed <= 0)
        return std::nullopt;
    // metrage um / (speed * 10 um/s) s = metrage / speed tenths.
    return static_cast<int64_t>(metrage / speed);
}

}  // namespace reelwise
