// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sim/Scenario.h"

#include <array>
#include <cctype>
#include <utility>

namespace reelwise::sim {

namespace {

// Read both ways: ParseAction looks up the key for a word, CommandWord the word for a key. A key
// without a row here cannot be asked for in a script, and CommandWord would answer "stop" for it.
constexpr std::array<std::pair<std::string_view, TransportCommand>, 5> Words{{
    {"play", TransportCommand::Play},
    {"pause", TransportCommand::Pause},
    {"stop", TransportCommand::Stop},
    {"forward", TransportCommand::WindForward},
    {"back", TransportCommand::WindBack},
}};

// The longest hold a script may ask for: a day, far beyond any reel.
constexpr double LongestHold = 86400;  // s

// The carriage return counts as blank so that a script with CR LF line ends reads the same. The
// line feed is left out because ParseScenario has already split the text at it.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// The words are views into `text`, not copies, so they hold only as long as its characters do.
// Runs of blanks count as one: "  play  300 " gives "play" and "300", and a blank text gives no
// word.
std::vector<std::string_view> SplitWords(std::string_view text)
{
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        const size_t begin = at;
        while (at < text.size() && !IsBlank(text[at]))
            ++at;
        // Blanks at the text's end leave `begin` at the end too; without this test they would add
        // an empty word.
        if (at > begin)
            words.push_back(text.substr(begin, at - begin));
    }
    return words;
}

std::string Quoted(std::string_view word)
{
    return "'" + std::string(word) + "'";
}

// Seconds as a person writes them: digits with a decimal point at most
// ("300", "2.5", ".5"), no sign, no exponent, at most MaxDigits digits.
// Read by hand: not every toolchain's from_chars reads a double.
std::optional<double> Seconds(std::string_view word)
{
    constexpr int MaxDigits = 12;
    double value = 0, scale = 1;
    bool point = false;
    int digits = 0;
    for (const char c : word) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        // A second point is not skipped above, so it ends here and "1.2.3" is refused. The digit
        // limit counts both sides of the point and leading zeros, which keeps the value below
        // 1e12.
        if (c < '0' || c > '9' || digits >= MaxDigits)
            return std::nullopt;
        ++digits;
        const double digit = c - '0';
        // Each digit after the point weighs a tenth of the one before: "2.5" gives 2, then scale
        // 0.1 and 2 + 5 x 0.1 = 2.5.
        if (point) {
            scale /= 10;
            value += digit * scale;
        } else {
            value = value * 10 + digit;
        }
    }
    // An empty word or a lone "." gets through the loop without a digit.
    if (digits == 0)
        return std::nullopt;
    return value;
}

// One action's words into `action`; an error's text, or empty.
std::string ParseAction(const std::vector<std::string_view>& words, ScenarioAction& action)
{
    std::optional<TransportCommand> command;
    for (const auto& [word, key] : Words) {
        if (words[0] == word)
            command = key;
    }
    // `words` must hold at least one word, as words[0] is read unchecked; ParseScenario calls only
    // with a piece that has one.
    if (!command)
        return "unknown action " + Quoted(words[0]) + " (play, pause, stop, forward or back)";
    action.command = *command;
    if (words.size() == 1) {
        if (*command != TransportCommand::Stop)
            return Quoted(words[0]) + " needs a time in seconds or 'to the end'";
        action.until = ScenarioAction::Until::Standing;
        return {};
    }
    // Exactly four words pass, so "play to the end now" is refused as well as "play to end".
    if (words[1] == "to") {
        if (words.size() != 4 || words[2] != "the" || words[3] != "end")
            return "after " + Quoted(words[0]) + " 'to' must be 'to the end'";
        // Only the keys that run the tape can bring it to an end; a pause or a stop would wait for
        // one in vain.
        if (*command != TransportCommand::Play && *command != TransportCommand::WindForward &&
            *command != TransportCommand::WindBack)
            return Quoted(words[0]) + " cannot go 'to the end'";
        action.until = ScenarioAction::Until::End;
        return {};
    }
    const std::optional<double> seconds = Seconds(words[1]);
    if (!seconds)
        return Quoted(words[1]) + " is no number of seconds";
    // Seconds reads "0" as a good number, so zero is turned away here; 86400 itself still passes.
    if (!(*seconds > 0) || *seconds > LongestHold)
        return Quoted(words[1]) + " seconds is out of range (above 0, at most 86400)";
    // Checked after the number, so that the first wrong word is the one named: "play 3O0 x"
    // complains of '3O0', "play 300 x" of 'x'.
    if (words.size() > 2)
        return "unexpected " + Quoted(words[2]) + " after " + Quoted(words[0]) + " " + std::string(words[1]);
    action.until = ScenarioAction::Until::Time;
    action.seconds = *seconds;
    return {};
}

}  // namespace

std::string_view CommandWord(TransportCommand command)
{
    for (const auto& [word, key] : Words) {
        if (key == command)
            return word;
    }
    return "stop";
}

// All or nothing: each error return clears the actions read so far, so a caller never gets half a
// script along with an error.
Scenario ParseScenario(std::string_view text)
{
    Scenario scenario;
    size_t at = 0;
    int number = 0;
    // `at` may equal the size: an empty text, or one that ends in a comma, gives one last empty
    // piece. The step to end + 1 then passes the size and ends the loop.
    while (at <= text.size()) {
        size_t end = text.find_first_of(",\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::vector<std::string_view> words = SplitWords(text.substr(at, end - at));
        if (words.empty()) {
            // A trailing comma or an empty line is nothing; an empty action
            // between two others is a slip of the pen worth naming.
            if (end < text.size() && text[end] == ',' && !scenario.actions.empty()) {
                // "play 300,,stop" gives "an empty action after action 1". A comma that opens a
                // line after an action ends an empty piece too and is refused alike; commas before
                // the first action are passed over.
                scenario.error = "an empty action after action " + std::to_string(number);
                scenario.actions.clear();
                return scenario;
            }
        } else {
            // Counts only pieces with words, so blank lines do not shift the number an error
            // names.
            ++number;
            ScenarioAction action;
            std::string error = ParseAction(words, action);
            if (!error.empty()) {
                scenario.error = "action " + std::to_string(number) + ": " + error;
                scenario.actions.clear();
                return scenario;
            }
            scenario.actions.push_back(action);
        }
        at = end + 1;
    }
    // Reached with no action by an empty text or one of nothing but blanks, commas and line ends.
    if (scenario.actions.empty())
        scenario.error = "no action (e.g. \"play 300, stop, back 5, play 120\")";
    return scenario;
}

}  // namespace reelwise::sim
