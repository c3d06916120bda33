// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// Every number in the prose of the counter model page, checked against the
// program. The page's console examples are run by DocExamples; here each
// sentence, table row or formula that holds a number is a claim: its
// numbers, in order, must be those the program computes or uses, and no
// number of the page may stand outside a claim. A new number on the page
// needs a claim here, or the test names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cctype>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "counter/Counter.h"
#include "counter/CounterConstants.h"
#include "counter/CounterFigures.h"
#include "counter/CounterText.h"
#include "display/CounterDisplay.h"
#include "display/FieldDesign.h"
#include "numbers/NumberText.h"
#include "testsupport/ShellRun.h"

namespace reelwise {
namespace {

// The path is built from the REELWISE_SOURCE_DIR macro, so the test reads the page in the source
// tree, whatever the working directory. The last test asserts that the result is not empty before
// it makes use of it.
std::string ReadPage()
{
    return ReadBytes(std::string(REELWISE_SOURCE_DIR) + "/docs/counter-model.md");
}

// The page without its console examples, which are run elsewhere: those
// lines are blanked, so that positions stay where they are.
std::string Prose(const std::string& page)
{
    // Blanking works on a copy of the same length and leaves the line breaks alone, so an offset
    // or a line counted in the prose is also that of the page.
    std::string prose = page;
    bool inConsole = false;
    // The header has no increment: the last statement of the body moves the start to the next
    // line.
    for (size_t start = 0; start < prose.size();) {
        // A last line without a line break makes find return npos, which the minimum turns into
        // the end of the text.
        const size_t end = std::min(prose.find('\n', start), prose.size());
        const std::string_view line(prose.data() + start, end - start);
        // Searching backwards from position 0 can match at the start of the line alone, so this is
        // a prefix test: three backticks further along the line are no fence.
        const bool fence = line.rfind("```", 0) == 0;
        // A fence inside a console block closes it, whatever follows the backticks. Outside one,
        // only a line that is exactly the console fence opens it. Other fenced blocks leave the
        // flag false, so the formulas in them stay in the prose and need claims.
        if (fence)
            inConsole = !inConsole && line == "```console";
        // The opening console fence is blanked because the flag is already set when its own line
        // gets here. The closing one has just cleared the flag, so it is blanked as a bare fence.
        if (inConsole || (fence && line == "```"))
            std::fill(prose.begin() + static_cast<std::ptrdiff_t>(start), prose.begin() + static_cast<std::ptrdiff_t>(end),
                      ' ');
        // Steps over the line break without blanking it, since the last test counts line breaks to
        // name a line.
        start = end + 1;
    }
    return prose;
}

// A number as found in a text: the position counts a leading minus sign as its first character,
// and has the caller's offset added.
struct Number {
    size_t at, length;
    std::string text;
};

// The point counts as part of a word, so digits after a point that belongs to no number are not
// taken as a new number. The cast is needed because isalnum is undefined for negative values,
// which the bytes of non-ASCII characters are where char is signed.
bool IsWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '.';
}

// The numbers of a text: digits, with decimal parts and a sign where they
// have them ("-5953", "37.900", "-4.00.00"), not digits that end a word
// ("low32") nor those of a display's "?" hour ("?.18.37", which the claims
// build from the display's own text).
std::vector<Number> NumbersOf(std::string_view text, size_t offset = 0)
{
    std::vector<Number> numbers;
    for (size_t i = 0; i < text.size(); ++i) {
        // In "low32" the 3 follows a letter and the 2 follows a digit, so both are passed over and
        // the word gives no number.
        if (std::isdigit(static_cast<unsigned char>(text[i])) == 0 || (i > 0 && IsWordCharacter(text[i - 1])))
            continue;
        size_t start = i;
        // A minus is a sign only at the start of the text or after something that is not a word
        // character. So "10^-5" gives 10 and -5, while in "3-5" the minus joins two numbers and
        // gives 3 and 5. The test for i == 1 comes first to keep the index i - 2 from going below
        // zero.
        if (i > 0 && text[i - 1] == '-' && (i == 1 || !IsWordCharacter(text[i - 2])))
            start = i - 1;
        size_t end = i;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0)
            ++end;
        // A point is taken in only when a digit follows. So "-4.00.00" is one number, and the full
        // stop after "5953." at the end of a sentence stays out of it.
        while (end + 1 < text.size() && text[end] == '.' && std::isdigit(static_cast<unsigned char>(text[end + 1])) != 0) {
            ++end;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0)
                ++end;
        }
        numbers.push_back({offset + start, end - start, std::string(text.substr(start, end - start))});
        // The loop's own increment then skips the character at the end. Nothing is lost, as that
        // character is not a digit: a digit there would have been part of the number.
        i = end;
    }
    return numbers;
}

// A claim: a piece of the page and the numbers it must hold, in order.
struct Claim {
    // Looked for on the page character by character, so the line breaks in it must fall where the
    // page breaks its lines. Rewrapping a paragraph of the page means changing its claims.
    std::string piece;
    // Compared as text, not as values: 37.9 would not match 37.900.
    std::vector<std::string> numbers;
};

std::string Whole(int64_t value)
{
    return std::to_string(value);
}

// A whole number of units of 10^-decimals as a decimal: FixedPoint(7383625, 4) -> "738.3625".
std::string FixedPoint(int64_t units, int decimals)
{
    std::string digits = std::to_string(units);
    // Zeros are put in front until one digit is left before the point: 9 with 1 decimal becomes
    // "09" and then "0.9". Without them the point would have no digit before it, or would be
    // inserted at a position below zero.
    digits.insert(0, static_cast<size_t>(std::max(0, decimals + 1 - static_cast<int>(digits.size()))), '0');
    digits.insert(digits.size() - static_cast<size_t>(decimals), ".");
    return digits;
}

// Goes through the diameter field's own design, so the text is rounded as the window rounds it.
// With 6 significant digits and 3 decimals, 37900 um gives 37.900, but 1234544 um gives 1234.540.
std::string Millimetres(uint32_t micrometres)
{
    return FieldText(DiameterInMillimetres(micrometres), DiameterFieldDesign);
}

constexpr uint32_t Roller = 37900;  // a new window's, um
// With this unit a metrage in micrometres divided by the speed is a time in tenths of a second:
// 190500 um / 19050 = 10 tenths, or 1 s.
constexpr int32_t Speed = 19050;    // a new window's, 10 um/s

// Uses a new counter for each call, so a result depends on the two arguments alone and not on the
// claims computed before it.
int64_t Metrage(int32_t events, uint32_t diameter = Roller)
{
    Counter counter;
    counter.FDiameter = diameter;
    return counter.EventsToMetrage(events);
}

// The way back from Metrage, but not its exact inverse, as both directions truncate. 20 events are
// 119065 um, and 119065 * 100000 / 595329410 gives 19.
int64_t EventsOf(int64_t metrage, uint32_t diameter = Roller)
{
    Counter counter;
    counter.FDiameter = diameter;
    return counter.MetrageToEvents(metrage);
}

// The reading of a raw time in tenths (a speed of 1: the metrage is the raw time).
int32_t ReadingOfTenths(int64_t tenths, int mode)
{
    Counter counter;
    counter.FSpeed = 1;
    return counter.MetrageToReading(tenths, mode);
}

// Enters a count as the Events field does and returns the counter after any wrap, with count,
// metrage and reading to compare. The count is a double so that claims can type a fraction or a
// value above the 32-bit top. Typed(84) has a metrage of 500076 um, which at 19050 is 26 tenths,
// so its reading in mode 0 is (26 + 5) / 10 = 3.
Counter Typed(double count, int mode = cmSigned6, uint32_t diameter = Roller, int32_t speed = Speed)
{
    Counter start;
    start.FDiameter = diameter;
    start.FSpeed = speed;
    return AfterTyping(start, count, mode);
}

// The event length in 10^-5 um, as the page writes it.
int64_t EventLength(uint32_t diameter)
{
    // Widened before the product, which leaves 32 bits already at the default roller: 37900 *
    // 314158 = 11906588200, divided by 20 gives 595329410. The division drops any fraction here,
    // before the length is used, and the counts on the page depend on that.
    return int64_t{diameter} * Constants.PiScaled / Constants.EventsPerTurn;
}

// The mode number is used directly as the row index and is not checked, so callers must pass 0 to
// 3.
const ModeLimitsRow& Limits(int mode)
{
    return Constants.ModeLimits[static_cast<size_t>(mode)];
}

// The hours a mode can count at a speed in 10 um/s. For mode 0 at 19050: 2743200000 / 19050 =
// 144000 tenths, 14400 s, 4 hours. The divisions truncate, so a limit that is not a whole number
// of hours would lose its rest.
std::string Hours(int mode, int32_t speed)
{
    constexpr int64_t SecondsPerHour = 3600, TenthsPerSecond = 10;
    return Whole(Limits(mode).MaxMetrage / speed / TenthsPerSecond / SecondsPerHour);
}

// A firmware that follows the same rules with every product in a 64-bit
// register that wraps, for the counts beyond the exact range: a model of
// its own, on unsigned arithmetic, not the program's.
int32_t FirmwareTyped(int64_t typed)
{
    // Products are formed on unsigned numbers, where overflow is defined to wrap modulo 2^64, and
    // are then read as signed. The same overflow on signed numbers would be undefined behaviour.
    const auto wrap64 = [](uint64_t v) { return static_cast<int64_t>(v); };
    // Keeps the low 32 bits and reads them as signed: 2147483648 becomes -2147483648.
    const auto low32 = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v))); };
    const auto metrage = [&](int32_t events) {
        // The count times the roller still fits 64 bits for a 32-bit count, at most about 8.1 *
        // 10^13. The factor 314158 is what takes it over, above 774644413 events with this roller.
        const int64_t product = wrap64(static_cast<uint64_t>(int64_t{events} * int64_t{Roller}) *
                                       static_cast<uint64_t>(Constants.PiScaled));
        // Two truncating divisions, by 20 and then by 100000, give the same result as one by
        // 2000000.
        return product / Constants.EventsPerTurn / Constants.PiScale;
    };
    const auto events = [&](int64_t m) {
        // The metrage times 100000 wraps in the same way, and the signed result is then divided by
        // the truncated event length, as on the page.
        return wrap64(static_cast<uint64_t>(m) * static_cast<uint64_t>(Constants.PiScale)) / EventLength(Roller);
    };
    const ModeLimitsRow& limits = Limits(cmSigned6);
    const auto enter = [&](int32_t count) {  // a step of 0 in mode 0
        const int64_t m = metrage(count);
        // The limits themselves wrap too, since the comparison includes equality. The landing is
        // one event further out than the inverse gives, and the subtraction is done on 64 bits
        // before the low 32 are kept, so that it cannot overflow.
        if (m >= limits.MaxMetrage)
            return low32(low32(events(m - limits.MaxMetrage + limits.MinMetrage)) - int64_t{1});
        // The mirror image at the bottom: the range is added instead of taken away, and the
        // landing is one event above the inverse.
        if (m <= limits.MinMetrage)
            return low32(low32(events(m - limits.MinMetrage + limits.MaxMetrage)) + int64_t{1});
        return count;
    };
    constexpr int64_t Top = std::numeric_limits<int32_t>::max();
    // Holds a count above the 32-bit top at that top. There is no such hold at the bottom, so
    // callers must not pass less than the 32-bit minimum.
    const int32_t first = enter(static_cast<int32_t>(std::min(typed, Top)));
    // This is why 2147483647 and 2147483648 end apart although both enter as 2147483647: the
    // second goes through the wrap once more and lands 921575 events lower, 596351669 instead of
    // 597273244.
    return typed > Top ? enter(first) : first;  // a held count is taken twice
}

// The roller the window takes from a typed diameter.
uint32_t TypedDiameter(const std::string& typed)
{
    Counter counter;
    counter.ApplyDiameter(TextToNumber(typed), cmSigned6);
    return counter.FDiameter;
}

// The page's rule for a typed diameter, in doubles as it says.
uint32_t DiameterByThePage(const std::string& typed)
{
    // The product is rounded to a double before it is truncated, which can cost a whole
    // micrometre. 0.043 times 10000 comes out just below 430, so it is cut to 429 and the division
    // by 10 gives 42 um, not 43.
    const double tenths = TextToNumber(typed) * 10000.0;
    return static_cast<uint32_t>(static_cast<int64_t>(std::trunc(tenths)) / 10);
}

// The list the last test checks the page against. Results are mostly computed by calls into the
// program, while inputs, mode numbers and units are mostly plain literals, which tie the page to
// this list and not to the program. Where a display text is built into the piece itself, a change
// of that text makes the search on the page fail instead of the comparison of numbers.
std::vector<Claim> Claims()
{
    const std::string mm = Millimetres(Roller);
    // The counter after Ovf in mode 0: a metrage of 2743199999 um and 460786 events. It is kept
    // apart because several numbers of the claims on Ovf start from it.
    const Counter ovf0 = [] {
        Counter c;
        c.ForceOverflow(cmSigned6);
        return c;
    }();
    // The same for a chosen mode, from a new counter, so that no mode starts from what another has
    // left.
    const auto ovf = [](int mode) {
        Counter c;
        c.ForceOverflow(mode);
        return c;
    };
    // Takes the counter by value: the step that wraps changes a copy, and ovf0 still has its
    // values from before the wrap for the other claims.
    const auto wrapped = [](Counter c, int mode) {
        c.StepEvents(1, mode);
        return c.FEvents;
    };
    // Set field by field and not typed, so the metrage has to be filled in by hand to agree with
    // the count. 1000000 events are 5953294100 um, below mode 1's top of 34290000000 but past mode
    // 0's 2743200000.
    Counter mode1;
    mode1.FEvents = 1000000;
    mode1.FMetrage = mode1.EventsToMetrage(mode1.FEvents);
    Counter mode0 = mode1;
    // The change of mode is what wraps the copy: 5953294100 less the range of 5486400000 is
    // 466894100 um, which is 78426 events, and one less is 78425.
    mode0.ApplyMode(cmSigned6);
    // At a speed of 1 the metrage is the number of raw tenths. 361000 events give 2149139170,
    // which is above the 32-bit top of 2147483647 but below mode 0's top metrage, so the count
    // does not wrap and only the reading loses its high bits.
    const int64_t speedOneTenths = Typed(361000, cmSigned6, Roller, 1).FMetrage;  // the raw tenths at 0.001 cm/s
    // The two widths the page speaks of, for registers and for significands. They are literals, so
    // these claims hold the page's wording and do not measure a type of the program.
    const std::string b = "32", w = "64";
    // The order of the claims has no effect, but the order of the numbers within one must be that
    // of its piece. The first piece, for example, must give 37.900, 19.05 and 0. A new number in a
    // claimed sentence has to be added both to the piece and to its list.
    return {
        // The default state.
        {mm + " mm, the tape speed 19.05 cm/s and the mode 0, as in a new window.", {mm, "19.05", "0"}},
        {"| count | events | signed, 32 bits |", {b}},
        {"| roller diameter | micrometres (" + mm + " mm is 37900) | unsigned, 32 bits | the diameter field, millimetres with 3 decimals |",
         {mm, Whole(Roller), b, Whole(DiameterFieldDesign.digits)}},
        {"| tape speed | 10 micrometres per second (19.05 cm/s is 19050) | signed, 32 bits |", {"10", "19.05", Whole(Speed), b}},
        {"| metrage | micrometres | signed, 64 bits | the Metrage field, metres with 6 decimals |",
         {w, Whole(MetrageFieldDesign.digits)}},
        {"the Raw Time field, seconds with 3 decimals |", {Whole(RawTimeFieldDesign.digits)}},
        {"| reading | seconds (modes 0 and 1) or tenths (modes 2 and 3) | signed, 32 bits |", {"0", "1", "2", "3", b}},
        {"| large step | events, 0 to 65535 |", {"0", Whole(Counter::MaxStep)}},
        {"Every product and sum is formed on 64 bits", {w}},
        {"zero (-7 / 2 is -3), and the one rounding of the counter is that of mode\n0's reading. A count that leaves its 32 bits keeps its low 32 bits",
         {"-7", "2", Whole(-7 / 2), "0", b, b}},
        // Events to metrage.
        {"The roller gives 20 events per turn", {Whole(Constants.EventsPerTurn)}},
        {"pi is the counter's own: 314158 / 100000.", {Whole(Constants.PiScaled), Whole(Constants.PiScale)}},
        {"design multiplies 100000 by the double nearest 3.14159 with a 64-bit\nsignificand, which gives just below 314159",
         {Whole(Constants.PiScale), "3.14159", w, Whole(Constants.PiScaled + 1)}},
        {"metrage_um = trunc(events * diameter_um * 314158 / 2000000)",
         {Whole(Constants.PiScaled), Whole(Constants.EventsPerTurn * Constants.PiScale)}},
        {"One event of the " + mm + " mm roller is 5953 um, and -1 event is -5953 um:\ntoward zero, not -5954. One turn is 20 events, 119065 um:",
         {mm, Whole(Metrage(1)), "-1", Whole(Metrage(-1)), Whole(Metrage(-1) - 1), Whole(Constants.EventsPerTurn),
          Whole(Metrage(static_cast<int32_t>(Constants.EventsPerTurn)))}},
        {"A roller of 0.001 mm moves", {Millimetres(1)}},
        // Metrage to events.
        {"in units of 10^-5 um", {"10", "-5"}},
        {"event_length = trunc(diameter_um * 314158 / 20)", {Whole(Constants.PiScaled), Whole(Constants.EventsPerTurn)}},
        {"events = trunc(metrage_um * 100000 / event_length)", {Whole(Constants.PiScale)}},
        {"At " + mm + " mm the event length is 595329410 exactly; at 37.901 mm it is\n595345117, the fraction 0.9 dropped.",
         {mm, Whole(EventLength(Roller)), Millimetres(Roller + 1), Whole(EventLength(Roller + 1)),
          FixedPoint(int64_t{Roller + 1} * Constants.PiScaled % Constants.EventsPerTurn * 10 / Constants.EventsPerTurn, 1)}},
        {"comes out one event nearer zero: 5953\num are 0 events, 5954 um are 1 event.",
         {Whole(Metrage(1)), Whole(EventsOf(Metrage(1))), Whole(Metrage(1) + 1), Whole(EventsOf(Metrage(1) + 1))}},
        {"one: trunc(metrage_um * 2000000 / (diameter_um * 314158)) gives other counts\naway from " + mm + " mm.",
         {Whole(Constants.EventsPerTurn * Constants.PiScale), Whole(Constants.PiScaled), mm}},
        {"At 38.854 mm a typed 470892 lies past mode 0's top and\nlands on -428055; the folded division would land on -428054:",
         {Millimetres(38854), "470892", "0", Whole(Typed(470892, cmSigned6, 38854).FEvents), [] {
              // The folded division: the same landing with one truncation.
              Counter c;
              c.FDiameter = 38854;
              // The metrage past the top, moved down by the whole range: 2873923316 - 2743200000 -
              // 2743200000 = -2612476684 um.
              const int64_t m = c.EventsToMetrage(470892) - Limits(cmSigned6).MaxMetrage + Limits(cmSigned6).MinMetrage;
              // One division by the full 38854 * 314158 gives just short of -428054, cut to
              // -428053, and the signed wrap's step makes it -428054. The counter first cuts the
              // event length from 610314746.6 to 610314746, which tips the quotient to -428054 and
              // the landing to -428055.
              return Whole(m * Constants.EventsPerTurn * Constants.PiScale / (int64_t{38854} * Constants.PiScaled) - 1);
          }()}},
        // The reading.
        {"truncated, and the reading keeps its low 32 bits:", {b}},
        {"raw_tenths = low32(trunc(metrage_um / speed))", {}},
        {"| 0, 6 digits signed | seconds | rounded half away from zero: (t + 5) / 10 when t > 0, else (t - 5) / 10 |",
         {"0", "6", "5", "10", "0", "5", "10"}},
        {"| 1, 6 digits unsigned | seconds | truncated: t / 10 |", {"1", "6", "10"}},
        {"| 2, 6 digits unsigned s/10 | tenths | t itself |", {"2", "6", "10"}},
        {"| 3, 7 digits signed s/10 | tenths | t itself |", {"3", "7", "10"}},
        {"Raw times of 5, 4, -4 and -5 tenths read 1, 0, 0 and -1 in mode 0, and 0 in\nmode 1 for all four.",
         {"5", "4", "-4", "-5", Whole(ReadingOfTenths(5, 0)), Whole(ReadingOfTenths(4, 0)), Whole(ReadingOfTenths(-4, 0)),
          Whole(ReadingOfTenths(-5, 0)), "0", Whole(ReadingOfTenths(5, 1) + ReadingOfTenths(4, 1) + ReadingOfTenths(-4, 1) +
                                                    ReadingOfTenths(-5, 1)),
          "1"}},
        {"84 events are 2.625 s, 26 whole tenths: mode 0 rounds\nto 3 s, mode 1 truncates to 2 s, mode 2 shows the tenths:",
         {"84", DisplayOf(Typed(84), 0).rawTime, Whole(Typed(84).FMetrage / Speed), "0", Whole(Typed(84).FReading), "1",
          Whole(Typed(84, cmUnsigned6).FReading), "2"}},
        {"to a 64-bit significand, times the double nearest 0.1 (which lies a little", {w, "0.1"}},
        {"above it), rounded to a 64-bit significand again, then to the nearest\ndouble, which the field writes with 3 decimals. Dividing by 10 instead",
         {w, Whole(RawTimeFieldDesign.digits), "10"}},
        {"6 events\nof a 62.675 mm roller at 0.008 cm/s are 59069 um, 738.3625 s exactly, and\nthe field shows 738.363 where a division by 10 in doubles shows 738.362:",
         {"6", Millimetres(62675), "0.008", Whole(Typed(6, cmSigned6, 62675, 8).FMetrage),
          FixedPoint(Typed(6, cmSigned6, 62675, 8).FMetrage * 10000 / 80, 4), DisplayOf(Typed(6, cmSigned6, 62675, 8), 0).rawTime,
          "10", NumberToText(static_cast<double>(Typed(6, cmSigned6, 62675, 8).FMetrage) / 8 / 10, ffFixed, 9, 3)}},
        {"metrage times the double nearest 0.000001, formed\nthe same way, written with 6 decimals",
         {"0.000001", Whole(MetrageFieldDesign.digits)}},
        // The modes.
        {"at 9.525 cm/s of a mode's largest reading: 28800 s (8 hours) in modes 0, 2\nand 3, 360000 s (100 hours) in mode 1, times 9525 and 10.",
         {"9.525", Whole(Limits(0).MaxSeconds), Whole(Limits(0).MaxSeconds / 3600), "0", "2", "3", Whole(Limits(1).MaxSeconds),
          Whole(Limits(1).MaxSeconds / 3600), "1", Whole(LimitSpeed), "10"}},
        {"| Hours at 9.525 / 19.05 / 38.10 cm/s |", {"9.525", "19.05", "38.10"}},
        {"| 0, 6 digits signed | `-H.MM.SS` | -2743200000 um and 2743200000 um | 8 / 4 / 2 either side of zero |",
         {"0", "6", Whole(Limits(0).MinMetrage), Whole(Limits(0).MaxMetrage), Hours(0, 9525), Hours(0, 19050), Hours(0, 38100)}},
        {"| 1, 6 digits unsigned | `HH.MM.SS` | 0 um and 34290000000 um | 100 / 50 / 25 |",
         {"1", "6", Whole(Limits(1).MinMetrage), Whole(Limits(1).MaxMetrage), Hours(1, 9525), Hours(1, 19050), Hours(1, 38100)}},
        {"| 2, 6 digits unsigned s/10 | `H.MM.SS.t` | 0 um and 2743200000 um | 8 / 4 / 2 |",
         {"2", "6", "10", Whole(Limits(2).MinMetrage), Whole(Limits(2).MaxMetrage), Hours(2, 9525), Hours(2, 19050),
          Hours(2, 38100)}},
        {"| 3, 7 digits signed s/10 | `-H.MM.SS.t` | -2743200000 um and 2743200000 um | 8 / 4 / 2 either side of zero |",
         {"3", "7", "10", Whole(Limits(3).MinMetrage), Whole(Limits(3).MaxMetrage), Hours(3, 9525), Hours(3, 19050),
          Hours(3, 38100)}},
        // The display.
        {"- A signed display (modes 0 and 3)", {"0", "3"}},
        {"formed on 64 bits\n  so that the lowest reading, -2147483648, has one.", {w, Whole(std::numeric_limits<int32_t>::min())}},
        {"reads \"?\", `??.??.??` in mode 1 and `?.??.??.?` in mode 2.", {"1", "2"}},
        {"the last digit is the reading modulo 10, and the\n  rest is the reading divided by 10 in seconds.", {"10", "10"}},
        {"h = s / 3600, m = s\n  modulo 3600 / 60, s modulo 60;", {"3600", "3600", "60", "60"}},
        {"The hour field of modes 0, 2 and 3 has one digit: hours up to 10 are\n  written out, 10 as \"10\", and from 11 hours on",
         {"0", "2", "3", "10", "10", "10", "11"}},
        {"Mode 1 has\n  two hour digits that grow as needed: 100 hours are \"100\".",
         {"1", "100", CounterText(cmUnsigned6, 360000).substr(0, 3)}},
        {"So 36000 s read \"" + CounterText(0, 36000) + "\" in mode 0 and 39600 s \"" + CounterText(0, 39600) +
             "\"; 360000 s read\n\"" + CounterText(1, 360000) + "\" in mode 1; -1 reads \"" + CounterText(0, -1) +
             "\" in mode 0 and \"" + CounterText(3, -1) + "\" in\nmode 3; -2147483648 reads \"" +
             CounterText(0, std::numeric_limits<int32_t>::min()) + "\" in mode 0 and \"" +
             CounterText(3, std::numeric_limits<int32_t>::min()) + "\" in mode 3.",
         {"36000", "10.00.00", "0", "39600", "360000", "100.00.00", "1", "-1", "-0.00.01", "0", "-0.00.00.1", "3",
          "-2147483648", "0", "3"}},
        // The wrap.
        {"| signed (0, 3) | metrage >= Max | events(metrage - Max + Min) - 1 | metrage <= Min | events(metrage - Min + Max) + 1 |",
         // The page writes "- 1": the magnitude of the step below the inverse.
         {"0", "3", Whole(EventsOf(Metrage(460787) - Limits(0).MaxMetrage + Limits(0).MinMetrage) - Typed(460787).FEvents),
          Whole(Typed(-460787).FEvents - EventsOf(Metrage(-460787) - Limits(0).MinMetrage + Limits(0).MaxMetrage))}},
        {"| unsigned (1, 2) | metrage >= Max | events(metrage - Max + Min) | metrage < 0 | events(metrage - Min + Max) + 1 |",
         {"1", "2", Whole(Limits(1).MinMetrage), [] {
              Counter c;
              // One event back from zero is -5953 um, which mode 1 does not allow, so the count
              // goes to 5759836.
              c.StepEvents(-1, cmUnsigned6);  // below zero: lands on the top
              // Takes the plain inverse away from the landing, 5759836 - 5759835, which leaves the
              // 1 that the page adds in its formula.
              return Whole(c.FEvents - EventsOf(Metrage(-1) - Limits(1).MinMetrage + Limits(1).MaxMetrage));
          }()}},
        {"the low 32 bits of its result taken", {b}},
        {"zero: a metrage of exactly 0 stays.", {[] {
              Counter c;
              // A step of 0 still runs the check of the limits. The lower test of the unsigned
              // modes must be "below zero" and not "zero or below", or this counter would jump to
              // the top and its metrage would not be 0.
              c.StepEvents(0, cmUnsigned6);
              return Whole(c.FMetrage);
          }()}},
        {"2000000 typed into Events lies far past mode\n0's top: it lands at 1078425,",
         {"2000000", "0", Whole(Typed(2000000).FEvents)}},
        {"A signed wrap lands one event beyond the opposite limit, at " + mm + " mm and", {mm}},
        {"takes the stored count as a step of 0, which wraps such a count again.", {"0"}},
        {"window closed showing -4.00.00 (Events=-460787 in the settings file) opens\nshowing 4.00.00,",
         {DisplayOf(Typed(460787), 0).time, "-460787", DisplayOf(Typed(-460787), 0).time.substr(1)}},
        // Reset, Ovf and the parameters.
        {"- Reset sets the count, the metrage and the reading to 0", {"0"}},
        {"- Ovf puts the metrage one micrometre below the mode's top, 2743199999 um\n  in modes 0, 2 and 3 and 34289999999 um in mode 1, and the count to that\n  metrage's events, 460786 and 5759836;",
         {Whole(ovf(0).FMetrage), "0", "2", "3", Whole(ovf(1).FMetrage), "1", Whole(ovf(0).FEvents), Whole(ovf(1).FEvents)}},
        {"the wrap: 14400 s in mode 0, 179999 s in mode 1 and 143999 tenths in\n  mode 2. The next step wraps: to -460787 in mode 0, to 0 in modes 1 and 2.",
         {Whole(ovf0.FReading), "0", Whole(ovf(1).FReading), "1", Whole(ovf(2).FReading), "2", Whole(wrapped(ovf0, 0)), "0",
          Whole(wrapped(ovf(1), 1) + wrapped(ovf(2), 2)), "1", "2"}},
        {"- The step buttons add 1, -1, the large step and its negation (16 by", {"1", "-1", Whole(Counter().FStep)}},
        {"- A new mode is a step of 0 in it: 1000000 events of mode 1 (5953294100\n  um) become 78425 events (466887089 um) in mode 0, reading 2451 s.",
         {"0", Whole(mode1.FEvents), "1", Whole(mode1.FMetrage), Whole(mode0.FEvents), Whole(mode0.FMetrage), "0",
          Whole(mode0.FReading)}},
        // Zeros.
        {"A roller of 0 mm (anything typed below 0.001 mm) gives every count the\nmetrage 0,",
         {"0", Millimetres(1), Whole(Metrage(std::numeric_limits<int32_t>::max(), 0))}},
        {"A speed of 0\ncomes only", {"0"}},
        {"(\"Invalid floating point operation.\" when the metrage is\n0 too)", {"0"}},
        {"`reelwise-cli` takes no speed of 0.", {"0"}},
        // The fields.
        {"a fraction of an event is dropped (12.9 events are 12):", {"12.9", Whole(Typed(12.9).FEvents)}},
        {"| Events | -2147483648 to 2147483647 |", {Whole(static_cast<int64_t>(EventsFieldDesign.minValue)),
                                                      Whole(static_cast<int64_t>(EventsFieldDesign.maxValue))}},
        {"| Metrage (shown only) | -100000 to 100000 m |", {Whole(static_cast<int64_t>(MetrageFieldDesign.minValue)),
                                                           Whole(static_cast<int64_t>(MetrageFieldDesign.maxValue))}},
        {"| Raw Time (shown only) | -1000000 to 1000000 s |", {Whole(static_cast<int64_t>(RawTimeFieldDesign.minValue)),
                                                             Whole(static_cast<int64_t>(RawTimeFieldDesign.maxValue))}},
        {"| Large step size | 0 to 65535 events |", {Whole(static_cast<int64_t>(StepFieldDesign.minValue)),
                                                   Whole(static_cast<int64_t>(StepFieldDesign.maxValue))}},
        {"| Roller diameter | 0 to 65535 mm |", {Whole(static_cast<int64_t>(DiameterFieldDesign.minValue)),
                                               Whole(static_cast<int64_t>(DiameterFieldDesign.maxValue))}},
        {"its nearest decimal of 18\nsignificant digits", {"18"}},
        {"| Events | 11 | 0 |", {Whole(EventsFieldDesign.precision), Whole(EventsFieldDesign.digits)}},
        {"| Metrage | 11 | 6 |", {Whole(MetrageFieldDesign.precision), Whole(MetrageFieldDesign.digits)}},
        {"| Raw Time | 9 | 3 |", {Whole(RawTimeFieldDesign.precision), Whole(RawTimeFieldDesign.digits)}},
        {"| Large step size | 6 | 0 |", {Whole(StepFieldDesign.precision), Whole(StepFieldDesign.digits)}},
        {"| Roller diameter | 6 | 3 |", {Whole(DiameterFieldDesign.precision), Whole(DiameterFieldDesign.digits)}},
        {"So the diameter field shows a typed 1234.567 as 1234.570 and 65534.999 as\n65535.000, and a roller of 1234544 um is written 1234.540",
         {"1234.567", FieldText(1234.567, DiameterFieldDesign), "65534.999", FieldText(65534.999, DiameterFieldDesign),
          "1234544", Millimetres(1234544)}},
        {"times 10000, rounded to the nearest\ndouble, truncated to whole tenths of a micrometre, then divided by 10",
         {"10000", "10"}},
        {"37.9009 typed becomes a roller of 37900\num, though the field shows 37.901.",
         {"37.9009", Whole(TypedDiameter("37.9009")), FieldText(37.9009, DiameterFieldDesign)}},
        {"lies below, times 10000, can fall", {"10000"}},
        {"0.043 typed\ngives 42 um, 22275.956 gives 22275955 um and 8360.817 gives 8360816 um.",
         {"0.043", Whole(TypedDiameter("0.043")), "22275.956", Whole(TypedDiameter("22275.956")), "8360.817",
          Whole(TypedDiameter("8360.817"))}},
        {"So a typed 2147483648 does not end where a typed\n2147483647 does:", {"2147483648", "2147483647"}},
        // Beyond the exact ranges.
        {"- events times diameter_um times 314158 stays within 64 bits: at " + mm +
             " mm\n  for up to 774644413 events either side, at 65535 mm for up to 447989;",
         {Whole(Constants.PiScaled), w, mm, Whole(std::numeric_limits<int64_t>::max() / (int64_t{Roller} * Constants.PiScaled)),
          Whole(static_cast<int64_t>(DiameterFieldDesign.maxValue)),
          Whole(std::numeric_limits<int64_t>::max() / (int64_t{65535000} * Constants.PiScaled))}},
        {"- metrage_um times 100000 stays within 64 bits: up to 92233720368547 um;",
         {Whole(Constants.PiScale), w, Whole(std::numeric_limits<int64_t>::max() / Constants.PiScale)}},
        {"- the raw tenths stay within 32 bits.", {b}},
        {"A firmware that forms them in 64-bit", {w}},
        {"typed 2147483647 and 2147483648 land on 2146562072 and\n2145640497 here, on 597273244 and 596351669 with wrapping products.",
         {"2147483647", "2147483648", Whole(Typed(2147483647.0).FEvents), Whole(Typed(2147483648.0).FEvents),
          Whole(FirmwareTyped(2147483647)), Whole(FirmwareTyped(2147483648))}},
        {"tenths, beyond 32 bits, keep their low 32 bits in both: at 0.001 cm/s, 361000\nevents are 2149139170 tenths,",
         {b, b, "0.001", "361000", Whole(speedOneTenths)}},
        {"where a firmware with a 64-bit reading would show \"" + CounterText(0, static_cast<int32_t>((speedOneTenths + 5) / 10)) +
             "\":",
         {w}},
        // The commands.
        {"the target is the time times the speed, in hundredths of a\nmicrometre, so the difference has two decimals.", {}},
        {"When no roller from\n0.001 mm to 65535 mm comes within one step of the target",
         {Millimetres(1), Whole(static_cast<int64_t>(DiameterFieldDesign.maxValue))}},
        {"which end is nearest and ends with status 1.", {"1"}},
    };
}

// The page's formulas, run against the program: the metrage of a count and
// the count of a metrage, over counts and rollers within the exact ranges.
TEST(CounterModelPage, ItsFormulasAreTheCountersArithmetic)
{
    // The ends of the range, 1 um and 65535 mm, a roller with an exact event length (37900), one
    // whose length loses a fraction (37901), and rollers from the page's examples.
    const uint32_t rollers[] = {1, 379, 37900, 37901, 38854, 62675, 65535000};
    for (const uint32_t diameter : rollers) {
        SCOPED_TRACE(diameter);
        // The largest count whose product with the roller and 314158 fits 64 bits, held at the
        // 32-bit top. It is 774644413 for 37900 and 447989 for 65535000, while for a roller of 1
        // the 32-bit top decides.
        const int64_t bound = std::min<int64_t>(std::numeric_limits<int64_t>::max() / (int64_t{diameter} * Constants.PiScaled),
                                                std::numeric_limits<int32_t>::max());
        // Takes about 2000 counts from one end to the other, negative ones included. The added 1
        // keeps the step above zero even for a bound below 997, and the 64-bit loop variable can
        // pass the 32-bit top on its last increment without overflow.
        for (int64_t events = -bound; events <= bound; events += bound / 997 + 1) {
            const auto count = static_cast<int32_t>(events);
            // The formula is written out here, with its single division by 2000000, and does not
            // call the counter, so that the two sides are computed apart.
            const int64_t metrage = events * diameter * Constants.PiScaled / (Constants.EventsPerTurn * Constants.PiScale);
            ASSERT_EQ(Metrage(count, diameter), metrage) << events;
            // The product cannot overflow here: within the bound the metrage is at most 2^63 /
            // 2000000, and 100000 times that is a twentieth of the 64-bit range. The division is
            // by the event length already truncated, in two steps, not by the folded formula.
            ASSERT_EQ(EventsOf(metrage, diameter), metrage * Constants.PiScale / EventLength(diameter)) << metrage;
        }
    }
}

// The page's rule for a typed diameter, against the window's, over typed
// diameters of three decimals across the field's range (and the page's
// examples), where taking the whole micrometres rounded down would differ
// for about one in twenty.
TEST(CounterModelPage, ItsDiameterRuleIsTheWindows)
{
    int roundedDownDiffers = 0, tried = 0;
    // A thousandth of a millimetre is a micrometre, so the loop variable is also the roller one
    // would expect. The odd step varies the last three digits from one sample to the next and
    // gives 6572 samples.
    for (int64_t thousandths = 0; thousandths <= 65535000; thousandths += 9973, ++tried) {
        // Adding 1000 and cutting off the first two characters keeps the leading zeros of the
        // decimals: a rest of 43 becomes 1043, then "1.043", then "043". Without this it would be
        // typed as ".43".
        const std::string typed = std::to_string(thousandths / 1000) + "." + FixedPoint(thousandths % 1000 + 1000, 3).substr(2);
        ASSERT_EQ(DiameterByThePage(typed), TypedDiameter(typed)) << typed;
        // Counts the samples where the window's roller is not the one typed, as with 0.043, which
        // gives 42 um.
        roundedDownDiffers += TypedDiameter(typed) != thousandths;
    }
    // Fails if the loop is cut short, for then the comparisons above would prove little.
    EXPECT_GT(tried, 6000);
    // Makes sure that the samples include diameters where the truncation shows. If none did, a
    // rule that rounds to the nearest micrometre would pass as well.
    EXPECT_GT(roundedDownDiffers, 0);
}

TEST(CounterModelPage, EveryNumberInItsTextIsTheProgramsOwn)
{
    const std::string page = ReadPage();
    // Stops here with one clear failure, where an empty page would otherwise fail once for each
    // claim.
    ASSERT_FALSE(page.empty());
    const std::string prose = Prose(page);
    // One flag for each character of the prose, set where a claim covers it. It has to be made
    // from the prose after blanking, because the positions of both passes index into it.
    std::vector<bool> checked(prose.size(), false);
    for (const Claim& claim : Claims()) {
        SCOPED_TRACE(claim.piece);
        size_t found = prose.find(claim.piece);
        // Does not stop the test, so one run names all the claims that no longer match the page.
        EXPECT_NE(found, std::string::npos) << "not on the page";
        std::vector<std::string> numbers;
        for (const Number& number : NumbersOf(claim.piece))
            numbers.push_back(number.text);
        // The numbers are read from the piece and not from the page, which is enough because the
        // piece is searched for word for word. So a claim is checked against the program even when
        // its sentence is gone from the page.
        EXPECT_EQ(numbers, claim.numbers);
        // Marks all places where the piece occurs, so a sentence repeated on the page needs one
        // claim. A piece that was not found starts at npos and marks nothing.
        for (; found != std::string::npos; found = prose.find(claim.piece, found + 1))
            std::fill(checked.begin() + static_cast<std::ptrdiff_t>(found),
                      checked.begin() + static_cast<std::ptrdiff_t>(found + claim.piece.size()), true);
    }
    // The second pass runs the other way, from the page to the claims, and must come after all the
    // claims have set their flags.
    for (const Number& number : NumbersOf(prose)) {
        // Line breaks before the number, plus one. The blanked console lines still have theirs, so
        // this is the line in the page itself.
        const size_t line = static_cast<size_t>(std::count(prose.begin(), prose.begin() + static_cast<std::ptrdiff_t>(number.at), '\n')) + 1;
        // The flag at the number's first character decides, its sign included. A piece that starts
        // after the minus of "-5953" therefore leaves that number unchecked, and it is reported
        // here.
        EXPECT_TRUE(checked[number.at]) << "docs/counter-model.md:" << line << ": " << number.text << " is checked by no claim";
    }
}

}  // namespace
}  // namespace reelwise
