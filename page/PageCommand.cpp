// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "page/PageCommand.h"

#include <charconv>
#include <string_view>

namespace reelwise {
namespace {

// Longer than any order: a page that sends more is not ours.
constexpr size_t MaxCommandBytes = 64;

PageCommand Refused(std::string why)
{
    PageCommand command;
    command.refusal = std::move(why);
    return command;
}

}  // namespace

PageCommand ParsePageCommand(const std::string& text)
{
    if (text.size() > MaxCommandBytes)
        return Refused("an order is a short word: \"stop\", \"zero\" or \"goto <mark id>\"");
    PageCommand command;
    if (text == "stop") {
        command.kind = PageCommand::Kind::Stop;
        return command;
    }
    if (text == "zero") {
        command.kind = PageCommand::Kind::Zero;
        return command;
    }
    constexpr std::string_view GoTo = "goto ";
    if (text.starts_with(GoTo)) {
        const char* first = text.data() + GoTo.size();
        const char* last = text.data() + text.size();
        // from_chars takes a leading minus: an id is never negative, and
        // "+" or a blank it refuses itself.
        int32_t id = 0;
        const auto [end, error] = std::from_chars(first, last, id);
        if (first == last || *first == '-' || error != std::errc() || end != last)
            return Refused("goto takes a mark's id, a whole number");
        command.kind = PageCommand::Kind::GoTo;
        command.markId = id;
        return command;
    }
    return Refused("unknown order: the page sends \"stop\", \"zero\" or \"goto <mark id>\"");
}

}  // namespace reelwise
