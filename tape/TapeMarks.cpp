// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "tape/TapeMarks.h"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <utility>

#include "counter/Counter.h"

namespace reelwise {
namespace {

constexpr std::string_view MarkPrefix = "Mark ";

int64_t Held(int64_t events)
{
    return std::clamp(events, -TapeMarks::MaxEvents, TapeMarks::MaxEvents);
}

// N of a name "Mark N", or 0.
int64_t MarkNumber(const std::string& name)
{
    if (name.compare(0, MarkPrefix.size(), MarkPrefix) != 0)
        return 0;
    int64_t number = 0;
    const char* first = name.data() + MarkPrefix.size();
    const char* last = name.data() + name.size();
    const auto [end, error] = std::from_chars(first, last, number);
    return error == std::errc() && end == last && number > 0 ? number : 0;
}

}  // namespace

TapeMarks::TapeMarks() : marks_{{ZeroName, 0}} {}

void TapeMarks::Move(int64_t events)
{
    // Both within 2^36 of zero before the sum: it cannot overflow.
    here_ = Held(here_ + Held(events));
}

void TapeMarks::Restore(int64_t here, std::vector<Mark> marks)
{
    here_ = Held(here);
    if (marks.empty())
        marks.push_back({ZeroName, here_});
    marks.front().name = ZeroName;
    for (Mark& mark : marks)
        mark.events = Held(mark.events);
    marks_ = std::move(marks);
}

size_t TapeMarks::Add()
{
    int64_t highest = 0;
    for (const Mark& mark : marks_)
        highest = std::max(highest, MarkNumber(mark.name));
    marks_.push_back({std::string(MarkPrefix) + std::to_string(highest + 1), here_});
    return marks_.size() - 1;
}

bool TapeMarks::Rename(size_t index, const std::string& name)
{
    if (index == 0 || index >= marks_.size() || name.empty())
        return false;
    // A name is one line of text: a control character (a line end that
    // would cut the settings file's line) becomes a blank.
    std::string text = name;
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    marks_[index].name = text;
    return true;
}

bool TapeMarks::Remove(size_t index)
{
    if (index == 0 || index >= marks_.size())
        return false;
    marks_.erase(marks_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

void TapeMarks::NewTape()
{
    marks_ = {{ZeroName, here_}};
}

std::optional<int64_t> PlayingTenths(int64_t metrage, int32_t speed)
{
    if (speed <= 0)
        return std::nullopt;
    // metrage um / (speed * 10 um/s) s = metrage / speed tenths.
    return metrage / speed;
}

Distance DistanceBetween(int64_t fromEvents, int64_t toEvents, uint32_t diameter, int32_t speed)
{
    // Both within 2^36: the difference within 2^37, times a diameter below
    // 2^26, stays below 2^63.
    const int64_t metrage = MetrageOfEvents(toEvents - fromEvents, diameter);
    return {metrage, PlayingTenths(metrage, speed)};
}

}  // namespace reelwise
