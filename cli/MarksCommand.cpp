// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// marks: the marks the Tape window kept in a settings file, written out
// for an audio editor as an Audacity label track or a CUE sheet.
#include <CLI/CLI.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/Printable.h"
#include "files/WholeFile.h"
#include "runtime/Exception.h"
#include "settings/Settings.h"
#include "tape/MarksExport.h"

namespace reelwise {
namespace {

class MarksCommand : public Command {
public:
    void AddOptions(CLI::App& command) override
    {
        AddValue(command, "--settings", settings_, "FILE", "The window's settings file (reelwise.ini)")->required();
        AddValue(command, "--format", format_, "FORMAT", "labels (Audacity's label track, the default) or cue");
        AddValue(command, "--from", from_, "MARK", "The mark the recording starts at, by name (the tape's start)");
        AddValue(command, "--audio", audio_, "FILE", "The recording a CUE sheet names (recording.wav)");
        AddValue(command, "-o,--output", output_, "FILE", "Write the file there, replacing it (standard output)");
        command.footer("The times go by the tape's speed: --speed where given, else the speed the Tape\n"
                       "window measured as the tape last played, which the file keeps, while the speed\n"
                       "selected then is still the file's, else the file's selected speed; the roller is\n"
                       "--diameter where given, else the file's.\n\n" +
                       command.get_footer());
    }

    int Run(const CommandContext& c) override
    {
        const MarksFormat format = Format();
        const ProgramSettings settings = Read(c);
        for (const std::string& refused : settings.refused)
            c.err << "reelwise-cli: " << Printable(settings_) << ": " << Printable(refused) << "\n";
        const std::vector<Mark> marks = settings.tape ? settings.tape->marks : std::vector<Mark>{};
        if (marks.size() <= 1) {
            c.err << "reelwise-cli: " << Printable(settings_)
                  << " holds no marks: they are set in the Tape window (Ctrl+M)\n";
            return FailureStatus;
        }
        // The common options where typed, else the window's own values.
        const uint32_t diameter = c.diameterGiven ? c.start.FDiameter : settings.counter.FDiameter;
        const std::optional<int32_t> typedSpeed = c.speedGiven ? std::optional<int32_t>(c.start.FSpeed) : std::nullopt;
        const std::optional<SpeedReading> measured = typedSpeed ? std::nullopt : KeptPlaying(c, settings);
        const std::optional<PlayedSpeed> speed = ChoosePlayedSpeed(typedSpeed, measured, settings.counter.FSpeed);
        if (!speed)
            throw InputError(settings_ + ": the selected speed is no speed above 0; give one with --speed");
        MarksExportRequest request{format, marks, StartMark(marks, settings.tape->startMark), diameter, *speed,
                                   audio_.empty() ? std::string("recording.wav") : audio_};
        const MarksExportResult result = ExportMarks(request);
        if (!result.problem.empty()) {
            c.err << "reelwise-cli: " << Printable(result.problem) << "\n";
            return FailureStatus;
        }
        // As the window's dialog says what the times go by.
        if (speed->source == PlayedSpeedSource::Measured)
            c.err << "reelwise-cli: the times go by " << PlayedSpeedText(*speed) << " (kept in "
                  << Printable(settings_) << ")\n";
        for (const std::string& name : result.cutTitles)
            c.err << "reelwise-cli: warning: the mark '" << Printable(name) << "' has a name longer than the "
                  << MaxCueTitleBytes << " bytes a CUE sheet's TITLE holds: its title is cut there (a label "
                  << "track keeps it whole)\n";
        if (result.beforeStart > 0)
            c.err << "reelwise-cli: " << result.beforeStart << (result.beforeStart == 1 ? " mark lies" : " marks lie")
                  << " before the start and " << (result.beforeStart == 1 ? "is" : "are") << " left out\n";
        if (output_.empty()) {
            c.out << result.text;
        } else {
            WriteWholeFile(output_, result.text, c.files);
            c.err << "reelwise-cli: " << result.written << (result.written == 1 ? " mark" : " marks") << " at "
                  << PlayedSpeedText(*speed) << " written to " << Printable(output_) << "\n";
        }
        return 0;
    }

private:
    MarksFormat Format() const
    {
        if (format_.empty() || format_ == "labels")
            return MarksFormat::Labels;
        if (format_ == "cue")
            return MarksFormat::Cue;
        throw UsageError("--format: '" + Printable(format_) + "' is neither labels nor cue");
    }

    ProgramSettings Read(const CommandContext& c) const
    {
        // The settings' own read takes a missing file for the defaults, as
        // the window starts; here it is a mistyped name.
        FileInfo info;
        if (!c.files.Stat(settings_, info))
            throw InputError(settings_ + ": no such file");
        if (info.kind == FileInfo::Kind::Folder)
            throw InputError(settings_ + ": a folder, not a settings file");
        try {
            return ReadSettings(SettingsPlace{settings_}, c.files);
        } catch (const Exception& failure) {
            throw InputError(settings_ + ": " + failure.Message());
        }
    }

    // The speed the Tape window measured as the tape last played, as the
    // file keeps it: taken only while the speed selected with it is the
    // file's selected speed still (another selected since, the deck plays
    // at that one); one left is said.
    std::optional<SpeedReading> KeptPlaying(const CommandContext& c, const ProgramSettings& settings) const
    {
        if (!settings.tape || !settings.tape->measured)
            return std::nullopt;
        const MeasuredPlaying& kept = *settings.tape->measured;
        if (kept.selectedSpeed != settings.counter.FSpeed) {
            // The counter's speeds are 10 um/s.
            constexpr double MicrometresPerUnit = 10;
            c.err << "reelwise-cli: " << Printable(settings_) << ": the speed measured as the tape played, "
                  << CentimetresText(kept.micrometresPerSecond) << " cm/s, was measured with "
                  << CentimetresText(kept.selectedSpeed * MicrometresPerUnit) << " cm/s selected, not "
                  << CentimetresText(settings.counter.FSpeed * MicrometresPerUnit) << " cm/s: left out\n";
            return std::nullopt;
        }
        SpeedReading reading;
        reading.motion = TapeMotion::Playing;
        reading.measured = true;
        reading.micrometresPerSecond = kept.micrometresPerSecond;
        reading.selectedSpeed = kept.selectedSpeed;
        return reading;
    }

    // The mark --from names, else the tape's start as the window chose it
    // (the zero mark unless another was).
    int32_t StartMark(const std::vector<Mark>& marks, int32_t chosen) const
    {
        if (from_.empty())
            return chosen;
        const std::vector<int32_t> named = MarksNamed(marks, from_);
        if (named.size() == 1)
            return named.front();
        std::string names;
        for (const Mark& mark : marks)
            names += (names.empty() ? "" : ", ") + ("'" + mark.name + "'");
        if (named.empty())
            throw UsageError("--from: no mark is named '" + from_ + "'; the marks are " + names);
        throw UsageError("--from: " + std::to_string(named.size()) + " marks are named '" + from_ +
                         "': rename one in the Tape window");
    }

    std::string settings_, format_, from_, audio_, output_;
};

}  // namespace

std::unique_ptr<Command> MakeMarksCommand()
{
    return std::make_unique<MarksCommand>();
}

}  // namespace reelwise
