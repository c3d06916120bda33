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

// N of a name "Mark N" (1 to MaxNameNumber), or 0.
int64_t MarkNumber(const std::string& name)
{
    if (name.compare(0, MarkPrefix.size(), MarkPrefix) != 0)
        return 0;
    int64_t number = 0;
    const char* first = name.data() + MarkPrefix.size();
    const char* last = name.data() + name.size();
    const auto [end, error] = std::from_chars(first, last, number);
    return error == std::errc() && end == last && number > 0 && number <= TapeMarks::MaxNameNumber ? number : 0;
}

}  // namespace

TapeMarks::TapeMarks() : marks_{{ZeroName, 0, ZeroId}} {}

void TapeMarks::Move(int64_t events)
{
    // Both within 2^36 of zero before the sum: it cannot overflow.
    here_ = Held(here_ + Held(events));
}

void TapeMarks::Restore(int64_t here, std::vector<Mark> marks)
{
    here_ = Held(here);
    if (marks.empty())
        marks.push_back({ZeroName, here_, ZeroId});
    marks.front().name = ZeroName;
    marks.front().id = ZeroId;
    marks_.clear();
    std::vector<Mark*> unnamed;  // marks whose id is taken or out of range
    for (Mark& mark : marks) {
        mark.events = Held(mark.events);
        const bool own = mark.id >= 1 && mark.id <= MaxId && Find(mark.id) == nullptr;
        if (&mark != &marks.front() && !own)
            mark.id = -1;
        marks_.push_back(mark);
    }
    for (Mark& mark : marks_) {
        if (mark.id >= 0)
            continue;
        const std::optional<int32_t> id = FreeId();
        mark.id = id.value_or(-1);
    }
    // More marks than ids: the ones without are not kept.
    std::erase_if(marks_, [](const Mark& mark) { return mark.id < 0; });
}

const Mark* TapeMarks::Find(int32_t id) const
{
    const auto found = std::find_if(marks_.begin(), marks_.end(), [id](const Mark& mark) { return mark.id == id; });
    return found == marks_.end() ? nullptr : &*found;
}

std::optional<int32_t> TapeMarks::FreeId() const
{
    int32_t highest = ZeroId;
    for (const Mark& mark : marks_)
        highest = std::max(highest, mark.id);
    if (highest < MaxId)
        return highest + 1;
    for (int32_t id = 1; id <= MaxId; ++id) {
        if (Find(id) == nullptr)
            return id;
    }
    return std::nullopt;
}

std::optional<int32_t> TapeMarks::Add()
{
    const std::optional<int32_t> id = FreeId();
    if (!id)
        return std::nullopt;
    int64_t highest = 0;
    for (const Mark& mark : marks_)
        highest = std::max(highest, MarkNumber(mark.name));
    // Past the largest number a name counts with, the name starts over.
    const int64_t number = highest < MaxNameNumber ? highest + 1 : 1;
    marks_.push_back({std::string(MarkPrefix) + std::to_string(number), here_, *id});
    return id;
}

bool TapeMarks::Rename(int32_t id, const std::string& name)
{
    auto found = std::find_if(marks_.begin(), marks_.end(), [id](const Mark& mark) { return mark.id == id; });
    if (id == ZeroId || found == marks_.end() || name.empty())
        return false;
    // A name is one line of text: a control character (a line end that
    // would cut the settings file's line) becomes a blank.
    std::string text = name;
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    }
    found->name = text;
    return true;
}

bool TapeMarks::Remove(int32_t id)
{
    return id != ZeroId && std::erase_if(marks_, [id](const Mark& mark) { return mark.id == id; }) > 0;
}

void TapeMarks::NewTape()
{
    marks_ = {{ZeroName, here_, ZeroId}};
}

Distance DistanceBetween(int64_t fromEvents, int64_t toEvents, uint32_t diameter, int32_t speed)
{
    // Both within 2^36: the difference within 2^37, times a diameter below
    // 2^26, stays below 2^63.
    const int64_t metrage = MetrageOfEvents(toEvents - fromEvents, diameter);
    return {metrage, PlayingTenths(metrage, speed)};
}

}  // namespace reelwise
