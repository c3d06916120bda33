// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// A tape's marks written out for an audio editor: an Audacity label track
// and a CUE sheet. Every time worked out by hand from the counter's
// metrage, trunc(events * d * 314158 / 2e6), over the speed: 1000 events
// of the 37.9 mm roller are 5953294 um, 31.250887 s at 19.05 cm/s, frame
// floor(5953294 * 75 / 190500) = 2343, 00:31:18.
#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>
#include <vector>

#include "tape/MarksExport.h"
#include "tape/SpeedMeter.h"
#include "tape/TapeMarks.h"

namespace reelwise {
namespace {

constexpr uint32_t Roller = 37900;  // micrometres

// Zero at 0; "Intro" at 1000 events (5953294 um), set after a mark that
// lies beyond it; two marks at 3000 (17859882 um), a tab and quotes in
// their names; one before the zero.
std::vector<Mark> SideA()
{
    return {{"Zero", 0, 0},
            {"Verse\tone", 3000, 1},
            {"Intro", 1000, 2},
            {"Lead-in", -500, 3},
            {"Caf\xc3\xa9 \"live\"", 3000, 4}};
}

PlayedSpeed Nominal(double micrometresPerSecond)
{
    return {micrometresPerSecond, PlayedSpeedSource::Nominal};
}

MarksExportResult Export(MarksFormat format, int32_t start, PlayedSpeed speed, std::vector<Mark> marks = SideA())
{
    return ExportMarks({format, std::move(marks), start, Roller, speed, "/home/ann/tapes/side-a.wav"});
}

struct LabelsCase {
    const char* what;
    int32_t start;
    PlayedSpeed speed;
    const char* text;
    size_t beforeStart;
};

TEST(MarksExportTest, LabelTrackHasOnePointLabelAMarkAlongTheTape)
{
    const LabelsCase cases[] = {
        {"nominal, from the zero", 0, Nominal(190500),
         "31.250887\t31.250887\tIntro\n"
         "93.752661\t93.752661\tVerse one\n"
         "93.752661\t93.752661\tCaf\xc3\xa9 \"live\"\n",
         1},
        // 1 % slow, measured: 11906588 um / 188595 um/s.
        {"measured 1 % slow, from Intro", 2, {188595, PlayedSpeedSource::Measured},
         "0.000000\t0.000000\tIntro\n"
         "63.133105\t63.133105\tVerse one\n"
         "63.133105\t63.133105\tCaf\xc3\xa9 \"live\"\n",
         1},
        // The user's 9.525 cm/s: the same tape takes twice as long.
        {"given half speed, from the zero", 0, {95250, PlayedSpeedSource::Given},
         "62.501774\t62.501774\tIntro\n"
         "187.505323\t187.505323\tVerse one\n"
         "187.505323\t187.505323\tCaf\xc3\xa9 \"live\"\n",
         1},
        // From the mark before the zero: that mark at 0, every other 500
        // events further (1500: 8929941 um, 3500: 20836529 um).
        {"from a mark before the zero", 3, Nominal(190500),
         "0.000000\t0.000000\tLead-in\n"
         "46.876331\t46.876331\tIntro\n"
         "109.378105\t109.378105\tVerse one\n"
         "109.378105\t109.378105\tCaf\xc3\xa9 \"live\"\n",
         0},
    };
    for (const LabelsCase& c : cases) {
        SCOPED_TRACE(c.what);
        const MarksExportResult result = Export(MarksFormat::Labels, c.start, c.speed);
        EXPECT_EQ(result.problem, "");
        EXPECT_EQ(result.text, c.text);
        EXPECT_EQ(result.beforeStart, c.beforeStart);
    }
}

TEST(MarksExportTest, LabelSecondsUseAPointWhateverTheLocale)
{
    // A locale with a decimal comma, where the machine has one.
    const char* german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(LabelSeconds(31.25088713910761), "31.250887");
    EXPECT_EQ(LabelSeconds(0), "0.000000");
    EXPECT_EQ(LabelSeconds(1234.5), "1234.500000");
    if (german != nullptr)
        std::setlocale(LC_NUMERIC, "C");
}

TEST(MarksExportTest, CueSheetStartsWithTheRecordingsHeadAtZero)
{
    const MarksExportResult result = Export(MarksFormat::Cue, 0, Nominal(190500));
    ASSERT_EQ(result.problem, "");
    EXPECT_EQ(result.text,
              "REM COMMENT \"Marks of a tape from Reelwise, timed from the mark 'Zero' at 19.05 cm/s, the selected "
              "speed (none measured)\"\n"
              "REM COMMENT \"1 mark lies before the start and is left out\"\n"
              "FILE \"side-a.wav\" WAVE\n"
              "  TRACK 01 AUDIO\n"
              "    TITLE \"Zero\"\n"
              "    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n"
              "    TITLE \"Intro\"\n"
              "    INDEX 01 00:31:18\n"
              "  TRACK 03 AUDIO\n"
              "    TITLE \"Verse one\"\n"
              "    INDEX 01 01:33:56\n"
              "  TRACK 04 AUDIO\n"
              "    TITLE \"Caf\xc3\xa9 'live'\"\n"
              "    INDEX 01 01:33:56\n");
    EXPECT_EQ(result.written, 3u);
}

TEST(MarksExportTest, CueSheetFromAMarkNeedsNoHeadTrack)
{
    // From Intro at 9.525 cm/s given: the marks 2000 events on are
    // 11906588 um, 9375.03 frames: 02:05:00.
    const MarksExportResult result = Export(MarksFormat::Cue, 2, {95250, PlayedSpeedSource::Given});
    ASSERT_EQ(result.problem, "");
    EXPECT_EQ(result.text,
              "REM COMMENT \"Marks of a tape from Reelwise, timed from the mark 'Intro' at 9.525 cm/s, as given\"\n"
              "REM COMMENT \"1 mark lies before the start and is left out\"\n"
              "FILE \"side-a.wav\" WAVE\n"
              "  TRACK 01 AUDIO\n"
              "    TITLE \"Intro\"\n"
              "    INDEX 01 00:00:00\n"
              "  TRACK 02 AUDIO\n"
              "    TITLE \"Verse one\"\n"
              "    INDEX 01 02:05:00\n"
              "  TRACK 03 AUDIO\n"
              "    TITLE \"Caf\xc3\xa9 'live'\"\n"
              "    INDEX 01 02:05:00\n");
}

struct FrameCase {
    int64_t metrage;
    double speed;
    int64_t frame;
    const char* time;
};

// At 75 cm/s a frame is 10000 um: the edges are exact.
TEST(MarksExportTest, CueFramesHoldTheMarksInstant)
{
    const FrameCase cases[] = {
        {0, 750000, 0, "00:00:00"},
        {9999, 750000, 0, "00:00:00"},              // just before 1/75 s
        {10000, 750000, 1, "00:00:01"},             // on it
        {740000, 750000, 74, "00:00:74"},           // the last frame of a second
        {750000, 750000, 75, "00:01:00"},
        {749999, 750000, 74, "00:00:74"},
        {5953294, 190500, 2343, "00:31:18"},        // 2343.8 frames
        {4499990000, 750000, 449999, "99:59:74"},   // the last time a CD's minutes write
        {4500000000, 750000, 450000, "100:00:00"},  // minutes past 99 in full
        {1097280000, 47620, 1728181, "384:02:31"},  // 10.5" of 3600 ft at 4.762 cm/s
    };
    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.metrage);
        EXPECT_EQ(CueFrame(c.metrage, c.speed), c.frame);
        EXPECT_EQ(CueTime(c.frame), c.time);
    }
    // No time is no frame, never a cast out of range.
    EXPECT_EQ(CueFrame(-10000, 750000), 0);
    EXPECT_EQ(CueFrame(10000, 0), 0);
    EXPECT_EQ(CueFrame(10000, 1e-300), 750000000000);
    EXPECT_EQ(CueFrame(TapeMarks::MaxEvents * 1000, 1e-300), 750000000000);
    EXPECT_EQ(CueTime(-1), "00:00:00");
}

TEST(MarksExportTest, LongTapeCueWritesMinutesPastNinetyNine)
{
    // A mark near the end of 10.5" of 3600 ft (1097.28 m) played at 4.762
    // cm/s: 184314 events are 1097275448 um, 1728174 frames, 23042 s and
    // 24 frames.
    const MarksExportResult result =
        Export(MarksFormat::Cue, 0, Nominal(47620), {{"Zero", 0, 0}, {"End", 184314, 1}});
    ASSERT_EQ(result.problem, "");
    EXPECT_NE(result.text.find("    TITLE \"End\"\n    INDEX 01 384:02:24\n"), std::string::npos) << result.text;
}

TEST(MarksExportTest, LabelsAreMadeSafe)
{
    const struct {
        const char* name;
        const char* safe;
    } cases[] = {
        {"a\tb", "a b"},
        {"a\r\nb", "a  b"},
        {"Caf\xc3\xa9", "Caf\xc3\xa9"},
        {"\xe2\x99\xab \xf0\x9f\x8e\xb8", "\xe2\x99\xab \xf0\x9f\x8e\xb8"},  // four-byte characters stay
        {"bad\xff", "bad\xef\xbf\xbd"},                                      // no UTF-8: U+FFFD
        {"cut\xc3", "cut\xef\xbf\xbd"},                                      // a character cut short
        {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},                            // an overlong '/'
        {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},            // a surrogate
        {"del\x7f", "del "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SafeLabel(c.name), c.safe) << c.name;
    // And in the files: a tab in a label would start a new column.
    const MarksExportResult labels =
        Export(MarksFormat::Labels, 0, Nominal(190500), {{"Zero", 0, 0}, {"A\tB\nC", 1000, 1}});
    EXPECT_EQ(labels.text, "31.250887\t31.250887\tA B C\n");
    const MarksExportResult cue =
        Export(MarksFormat::Cue, 0, Nominal(190500), {{"Zero", 0, 0}, {"say \"hi\"", 0, 1}});
    EXPECT_NE(cue.text.find("TITLE \"say 'hi'\"\n"), std::string::npos) << cue.text;
}

// A CUE sheet's TITLE holds 80 bytes: a longer name is cut between two
// characters, never inside one; a name of 80 bytes exactly stays whole.
TEST(MarksExportTest, Utf8PrefixCutsBetweenCharacters)
{
    const std::string a79(79, 'a'), a78(78, 'a'), a77(77, 'a');
    const std::string e = "\xc3\xa9", euro = "\xe2\x82\xac", guitar = "\xf0\x9f\x8e\xb8";
    const struct {
        const char* what;
        std::string text;
        std::string cut;  // to 80 bytes
    } cases[] = {
        {"ASCII, 81 bytes", std::string(81, 'x'), std::string(80, 'x')},
        {"ASCII, 80 bytes exactly", std::string(80, 'x'), std::string(80, 'x')},
        {"ASCII, shorter", "Intro", "Intro"},
        {"two bytes across the limit", a79 + e, a79},
        {"two bytes ending on the limit", a78 + e, a78 + e},
        {"two bytes ending on the limit, more after", a78 + e + "b", a78 + e},
        {"three bytes across, its second byte on the limit", a78 + euro, a78},
        {"three bytes across, its third byte on the limit", a79 + euro, a79},
        {"four bytes across", a77 + guitar, a77},
        {"four bytes ending on the limit", std::string(76, 'a') + guitar + "b", std::string(76, 'a') + guitar},
        {"every byte in characters of two", [&] { std::string t; for (int i = 0; i < 41; ++i) t += e; return t; }(),
         [&] { std::string t; for (int i = 0; i < 40; ++i) t += e; return t; }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Utf8Prefix(c.text, MaxCueTitleBytes), c.cut);
        EXPECT_LE(Utf8Prefix(c.text, MaxCueTitleBytes).size(), MaxCueTitleBytes);
    }
    EXPECT_EQ(Utf8Prefix("Caf\xc3\xa9", 4), "Caf");
    EXPECT_EQ(Utf8Prefix("Caf\xc3\xa9", 0), "");
}

// The sheet cuts a long name in its TITLE, and says which; the label track
// keeps it whole. Two marks of one long name are said once.
TEST(MarksExportTest, CueTitlesAreCutToEightyBytes)
{
    const std::string a79(79, 'a');
    const std::string longName = a79 + "\xc3\xa9 and more";  // the cut falls inside the \xc3\xa9
    const std::string eighty(80, 'b');
    const std::vector<Mark> marks = {{"Zero", 0, 0}, {longName, 1000, 1}, {eighty, 3000, 2}};
    const MarksExportResult cue = Export(MarksFormat::Cue, 0, Nominal(190500), marks);
    ASSERT_EQ(cue.problem, "");
    EXPECT_NE(cue.text.find("    TITLE \"" + a79 + "\"\n    INDEX 01 00:31:18\n"), std::string::npos) << cue.text;
    EXPECT_NE(cue.text.find("    TITLE \"" + eighty + "\"\n"), std::string::npos) << cue.text;
    EXPECT_EQ(cue.cutTitles, std::vector<std::string>{longName});
    const MarksExportResult labels = Export(MarksFormat::Labels, 0, Nominal(190500), marks);
    EXPECT_NE(labels.text.find("\t" + longName + "\n"), std::string::npos) << labels.text;
    EXPECT_TRUE(labels.cutTitles.empty());

    // From a long-named mark at 500 events, a mark of its name after it:
    // its track at 00:00:00 is cut too.
    const std::vector<Mark> fromLong = {
        {"Zero", 0, 0}, {std::string(90, 'c'), 500, 1}, {"Intro", 1000, 2}, {std::string(90, 'c'), 2000, 3}};
    const MarksExportResult head = Export(MarksFormat::Cue, 1, Nominal(190500), fromLong);
    ASSERT_EQ(head.problem, "");
    EXPECT_NE(head.text.find("    TITLE \"" + std::string(80, 'c') + "\"\n    INDEX 01 00:00:00\n"),
              std::string::npos)
        << head.text;
    EXPECT_EQ(head.cutTitles, std::vector<std::string>{std::string(90, 'c')});
}

TEST(MarksExportTest, RefusesWhatHasNoTimes)
{
    const struct {
        const char* what;
        std::vector<Mark> marks;
        int32_t start;
        uint32_t diameter;
        double speed;
        MarksFormat format;
        const char* problem;
    } cases[] = {
        {"no marks", {{"Zero", 0, 0}}, 0, Roller, 190500, MarksFormat::Labels, "the tape has no marks but its zero"},
        {"all before", {{"Zero", 0, 0}, {"A", -1, 1}}, 0, Roller, 190500, MarksFormat::Cue,
         "every mark lies before the start"},
        {"unknown start", SideA(), 9, Roller, 190500, MarksFormat::Labels, "no mark has the id 9 to start from"},
        {"no roller", SideA(), 0, 0, 190500, MarksFormat::Labels,
         "the roller's diameter is 0: no mark has a length from the start"},
        {"no speed", SideA(), 0, Roller, 0, MarksFormat::Labels, "the speed is no speed above 0"},
        // A settings file's Diameter=-1: 2^37 events of it would overflow.
        {"no such roller", {{"Zero", -TapeMarks::MaxEvents, 0}, {"End", TapeMarks::MaxEvents, 1}}, 0, 4294967295u,
         190500, MarksFormat::Labels, "the roller's diameter is beyond 65535 mm"},
        {"too far", {{"Zero", 0, 0}, {"Far", TapeMarks::MaxEvents, 1}}, 0, 65535000, 10, MarksFormat::Labels,
         "the mark 'Far' lies further from the start than 10000000000 seconds at this speed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const MarksExportResult result =
            ExportMarks({c.format, c.marks, c.start, c.diameter, Nominal(c.speed), "a.wav"});
        EXPECT_EQ(result.problem, c.problem);
        EXPECT_EQ(result.text, "");
    }
}

TEST(MarksExportTest, CueSheetHoldsNinetyNineTracks)
{
    // 98 marks after the zero's head fill 99 tracks; one more is refused.
    std::vector<Mark> marks{{"Zero", 0, 0}};
    for (int32_t id = 1; id <= 98; ++id)
        marks.push_back({"M" + std::to_string(id), id * 100, id});
    const MarksExportResult full = Export(MarksFormat::Cue, 0, Nominal(190500), marks);
    ASSERT_EQ(full.problem, "");
    EXPECT_NE(full.text.find("  TRACK 99 AUDIO\n    TITLE \"M98\"\n"), std::string::npos);
    marks.push_back({"M99", 9900, 99});
    EXPECT_EQ(Export(MarksFormat::Cue, 0, Nominal(190500), marks).problem,
              "a CUE sheet holds at most 99 tracks and these marks make 100: write a label track instead");
    EXPECT_EQ(Export(MarksFormat::Labels, 0, Nominal(190500), marks).written, 99u);
}

TEST(MarksExportTest, ThePlayedSpeedIsTheUsersThenTheMetersThenTheSelected)
{
    SpeedReading playing;
    playing.motion = TapeMotion::Playing;
    playing.measured = true;
    playing.micrometresPerSecond = 188595;
    SpeedReading winding = playing;
    winding.motion = TapeMotion::WindingForward;
    SpeedReading unmeasured = playing;
    unmeasured.measured = false;
    const struct {
        const char* what;
        std::optional<int32_t> given;
        std::optional<SpeedReading> played;
        int32_t selected;
        std::optional<double> speed;
        PlayedSpeedSource source;
    } cases[] = {
        {"given wins", 9525, playing, 19050, 95250, PlayedSpeedSource::Given},
        {"measured playing", std::nullopt, playing, 19050, 188595, PlayedSpeedSource::Measured},
        {"winding is no playing", std::nullopt, winding, 19050, 190500, PlayedSpeedSource::Nominal},
        {"not yet measured", std::nullopt, unmeasured, 9525, 95250, PlayedSpeedSource::Nominal},
        {"no reading", std::nullopt, std::nullopt, 38100, 381000, PlayedSpeedSource::Nominal},
        {"no selected speed", std::nullopt, std::nullopt, 0, std::nullopt, PlayedSpeedSource::Nominal},
        {"a given 0", 0, playing, 19050, std::nullopt, PlayedSpeedSource::Given},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<PlayedSpeed> speed = ChoosePlayedSpeed(c.given, c.played, c.selected);
        ASSERT_EQ(speed.has_value(), c.speed.has_value());
        if (speed) {
            EXPECT_EQ(speed->micrometresPerSecond, *c.speed);
            EXPECT_EQ(speed->source, c.source);
        }
    }
    EXPECT_EQ(PlayedSpeedText({188595, PlayedSpeedSource::Measured}), "18.8595 cm/s, measured as the tape played");
    EXPECT_EQ(PlayedSpeedText({190412.5, PlayedSpeedSource::Measured}), "19.0413 cm/s, measured as the tape played");
    EXPECT_EQ(PlayedSpeedText({190500, PlayedSpeedSource::Given}), "19.05 cm/s, as given");
}

TEST(MarksExportTest, MarksAreFoundByName)
{
    const std::vector<Mark> marks = {{"Zero", 0, 0}, {"A", 1, 3}, {"B", 2, 5}, {"A", 3, 7}};
    EXPECT_EQ(MarksNamed(marks, "A"), (std::vector<int32_t>{3, 7}));
    EXPECT_EQ(MarksNamed(marks, "Zero"), (std::vector<int32_t>{0}));
    EXPECT_EQ(MarksNamed(marks, "a"), (std::vector<int32_t>{}));
}

}  // namespace
}  // namespace reelwise
