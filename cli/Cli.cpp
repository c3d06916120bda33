#include "cli/Cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "cli/CounterQueries.h"
#include "counter/Counter.h"
#include "counter/CounterFigures.h"
#include "display/CounterDisplay.h"
#include "display/FieldDesign.h"
#include "numbers/NumberText.h"
#include "runtime/ErrorText.h"
#include "runtime/Exception.h"

#ifndef REELWISE_VERSION
#define REELWISE_VERSION "unknown"
#endif

namespace reelwise {
namespace {

constexpr int FailureStatus = 1;
constexpr int UsageStatus = 2;

// A word of the command line that is no value the command can take.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A positive decimal with at most `decimals` decimals, as an integer count
// of 10^-decimals: ParseDecimal("19.05", 3) -> 19050. Nothing for any other
// text or beyond int64.
std::optional<int64_t> ParseDecimal(std::string_view text, int decimals)
{
    int64_t value = 0;
    int fraction = -1;  // decimals read after the point; -1 before it
    bool digits = false;
    for (const char c : text) {
        if (c == '.' && fraction < 0) {
            fraction = 0;
            continue;
        }
        if (c < '0' || c > '9' || fraction >= decimals)
            return std::nullopt;
        if (value > (std::numeric_limits<int64_t>::max() - 9) / 10)
            return std::nullopt;
        value = value * 10 + (c - '0');
        digits = true;
        if (fraction >= 0)
            ++fraction;
    }
    if (!digits)
        return std::nullopt;
    for (int i = std::max(fraction, 0); i < decimals; ++i) {
        if (value > std::numeric_limits<int64_t>::max() / 10)
            return std::nullopt;
        value *= 10;
    }
    return value;
}

int ParseMode(const std::string& text)
{
    if (text == "none")
        return -1;
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '3')
        return text[0] - '0';
    throw UsageError("--mode: '" + text + "' is none of 0, 1, 2, 3 and none");
}

// The speed as the settings file carries it: cm/s times 1000 (19.05 is
// 19050), the counter's unit of 10 micrometres per second.
int32_t ParseSpeed(const std::string& text)
{
    const std::optional<int64_t> speed = ParseDecimal(text, 3);
    if (!speed || *speed <= 0 || *speed > std::numeric_limits<int32_t>::max())
        throw UsageError("--speed: '" + text + "' is no positive speed in cm/s with at most three decimals");
    return static_cast<int32_t>(*speed);
}

// A number typed into one of the window's fields, read as the field reads
// it; a text the field would not take is a usage error here.
double ParseTyped(const std::string& text, const char* option)
{
    try {
        return TextToNumber(text);
    } catch (const Exception& error) {
        throw UsageError(std::string(option) + ": " + error.Message());
    }
}

// The reset counter with the parameters taken over as the window takes them.
Counter StartWith(const std::string& diameterText, const std::string& speedText, int mode)
{
    Counter start;
    start.FSpeed = ParseSpeed(speedText);
    start.ApplyDiameter(HeldToRange(ParseTyped(diameterText, "--diameter"), DiameterFieldDesign), mode);
    return start;
}

// Rows for a person (aligned under a header) or for a program (CSV).
class Sheet {
public:
    Sheet(std::ostream& out, bool csv, std::vector<std::string> header) : out_(out), csv_(csv)
    {
        for (const std::string& name : header)
            widths_.push_back(std::max<size_t>(name.size(), WidthOf(name)));
        Row(header);
    }
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;
    ~Sheet() { Flush(); }

    void Row(const std::vector<std::string>& cells)
    {
        for (size_t i = 0; i < cells.size(); ++i)
            Cell(i, cells[i]);
        EndRow();
    }

    // A counter state's four texts, without a row of its own to build.
    void StateRow(const CounterTexts& texts)
    {
        Cell(0, texts.events);
        Cell(1, texts.metrage);
        Cell(2, texts.rawTime);
        Cell(3, texts.time);
        EndRow();
    }

    void Flush()
    {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
    }

private:
    static constexpr size_t FlushSize = 1 << 16;

    void Cell(size_t column, const std::string& cell)
    {
        if (csv_) {
            if (column > 0)
                buffer_ += ',';
            AppendCsvCell(buffer_, cell);
            return;
        }
        if (column > 0)
            buffer_ += "  ";
        const size_t width = column < widths_.size() ? widths_[column] : 0;
        if (cell.size() < width)
            buffer_.append(width - cell.size(), ' ');
        buffer_ += cell;
    }

    void EndRow()
    {
        buffer_ += csv_ ? "\r\n" : "\n";
        if (buffer_.size() >= FlushSize)
            Flush();
    }

    // The widest text a column holds: the fields' longest numbers.
    static size_t WidthOf(const std::string& column)
    {
        if (column == "events" || column == "first" || column == "last")
            return 11;  // -2147483648
        if (column == "metrage")
            return 14;  // -100000.000000
        if (column == "raw_time" || column == "time")
            return 12;  // -1000000.000, 596523.14.07
        if (column == "edge")
            return 11;  // past-bottom
        if (column == "diameter")
            return 9;   // 65535.000
        return 0;
    }

    std::ostream& out_;
    bool csv_;
    std::vector<size_t> widths_;
    std::string buffer_;
};

std::vector<std::string> StateCells(const Counter& counter, int mode)
{
    const CounterTexts texts = DisplayOf(counter, mode);
    return {texts.events, texts.metrage, texts.rawTime, texts.time};
}

const std::vector<std::string> StateHeader = {"events", "metrage", "raw_time", "time"};

// An exact decimal of value / scale, scale 1 or 100: "-12.34".
std::string ScaledText(int64_t value, int64_t scale)
{
    const bool negative = value < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    std::string text = (negative ? "-" : "") + std::to_string(magnitude / static_cast<uint64_t>(scale));
    if (scale == 100) {
        const uint64_t cents = magnitude % 100;
        text += (cents < 10 ? ".0" : ".") + std::to_string(cents);
    }
    return text;
}

struct Options {
    std::string mode = "0", speed = "19.05", diameter = "37.9";
    bool csv = false;
    std::string events, from, to, every = "1", metres, seconds, time;
    int64_t maxTableRows = 0;
};

int RunCommand(const CLI::App& command, const Options& o, std::ostream& out, std::ostream& err)
{
    const int mode = ParseMode(o.mode);
    const Counter start = StartWith(o.diameter, o.speed, mode);
    const std::string name = command.get_name();
    if (name == "show") {
        const CounterTexts texts = DisplayOf(AfterTyping(start, ParseTyped(o.events, "--events"), mode), mode);
        Sheet sheet(out, o.csv, StateHeader);
        sheet.StateRow(texts);
    } else if (name == "table") {
        const double from = ParseTyped(o.from, "--from"), to = ParseTyped(o.to, "--to");
        const std::optional<int64_t> every = ParseDecimal(o.every, 0);
        if (!every || *every < 1)
            throw UsageError("--every: '" + o.every + "' is no whole number of 1 or more");
        if (!(to >= from))
            throw UsageError("--to must not be below --from");
        if ((to - from) / static_cast<double>(*every) >= static_cast<double>(o.maxTableRows))
            throw UsageError("more than " + std::to_string(o.maxTableRows) +
                             " rows; take a larger --every or a smaller span");
        const auto rows = static_cast<int64_t>((to - from) / static_cast<double>(*every)) + 1;
        Sheet sheet(out, o.csv, StateHeader);
        for (int64_t row = 0; row < rows; ++row)
            sheet.StateRow(DisplayOf(AfterTyping(start, from + static_cast<double>(row * *every), mode), mode));
    } else if (name == "edges") {
        const CountRange kept = KeptCounts(start, mode);
        const Counter top = AfterTyping(start, kept.top, mode), bottom = AfterTyping(start, kept.bottom, mode);
        Counter pastTop = top, pastBottom = bottom;
        pastTop.StepEvents(1, mode);        // one ">"
        pastBottom.StepEvents(-1, mode);    // one "<"
        const std::pair<const char*, const Counter*> edges[] = {
            {"top", &top}, {"past-top", &pastTop}, {"bottom", &bottom}, {"past-bottom", &pastBottom}};
        std::vector<std::vector<std::string>> rows;
        for (const auto& [edge, counter] : edges) {
            rows.push_back(StateCells(*counter, mode));
            rows.back().insert(rows.back().begin(), edge);
        }
        Sheet sheet(out, o.csv, {"edge", "events", "metrage", "raw_time", "time"});
        for (const auto& cells : rows)
            sheet.Row(cells);
    } else if (name == "calibrate") {
        const std::optional<int64_t> events = ParseDecimal(o.events, 0);
        if (!events || *events < 1 || *events > std::numeric_limits<int32_t>::max())
            throw UsageError("--events: '" + o.events + "' is no whole count from 1 to 2147483647");
        if (o.metres.empty() == o.seconds.empty())
            throw UsageError("give one of --metres and --seconds");
        int64_t target = 0, scale = 1;
        if (!o.metres.empty()) {
            const std::optional<int64_t> micrometres = ParseDecimal(o.metres, 6);
            if (!micrometres || *micrometres <= 0)
                throw UsageError("--metres: '" + o.metres + "' is no positive length with at most six decimals");
            target = *micrometres;
        } else {
            // T s at FSpeed (10 um/s) is T * 1000 * FSpeed / 100 um.
            const std::optional<int64_t> milliseconds = ParseDecimal(o.seconds, 3);
            if (!milliseconds || *milliseconds <= 0 || *milliseconds > std::numeric_limits<int64_t>::max() / start.FSpeed)
                throw UsageError("--seconds: '" + o.seconds + "' is no positive time with at most three decimals");
            target = *milliseconds * start.FSpeed;
            scale = 100;
        }
        const Calibration found = CalibrateDiameter(static_cast<int32_t>(*events), target, scale);
        Sheet sheet(out, o.csv, {"diameter", "metrage", "difference_um"});
        sheet.Row({FieldText(DiameterInMillimetres(found.diameter), DiameterFieldDesign),
                   FieldText(MetrageInMetres(found.metrage), MetrageFieldDesign),
                   ScaledText(found.metrage * scale - target, scale)});
    } else if (name == "locate") {
        const std::vector<CountRun> runs = LocateTime(start, mode, o.time);
        if (runs.empty()) {
            err << "reelwise-cli: no count between the range's ends shows '" << o.time << "'\n";
            return FailureStatus;
        }
        Sheet sheet(out, o.csv, {"first", "last"});
        for (const CountRun& run : runs)
            sheet.Row({std::to_string(run.first), std::to_string(run.last)});
    }
    return 0;
}

}  // namespace

void AppendCsvCell(std::string& out, const std::string& cell)
{
    // One pass over the cell: the library's find_first_of searches once
    // per character of the set.
    const bool needsQuotes = std::any_of(cell.begin(), cell.end(),
                                         [](char c) { return c == ',' || c == '"' || c == '\r' || c == '\n'; });
    if (!needsQuotes) {
        out += cell;
        return;
    }
    out += '"';
    for (const char c : cell) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

std::string CsvCell(const std::string& cell)
{
    std::string written;
    AppendCsvCell(written, cell);
    return written;
}

int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, int64_t maxTableRows)
{
    CLI::App app{"The counter of a reel-to-reel tape recorder, from the command line: every figure as the "
                 "Reelwise window shows it.",
                 "reelwise-cli"};
    app.set_version_flag("--version", REELWISE_VERSION);
    app.require_subcommand(1);
    app.fallthrough();
    Options o;
    o.maxTableRows = maxTableRows;
    app.add_option("--mode", o.mode, "Counter mode: 0 6 digits signed, 1 6 digits unsigned, 2 6 digits unsigned s/10, "
                                     "3 7 digits signed s/10, none")
        ->capture_default_str();
    app.add_option("--speed", o.speed, "Tape speed in cm/s: 9.525, 19.05, 38.10 or any positive speed with at most "
                                       "three decimals")
        ->capture_default_str();
    app.add_option("--diameter", o.diameter, "Roller diameter in mm, as typed into the window (0 to 65535)")
        ->capture_default_str();
    app.add_flag("--csv", o.csv, "RFC 4180 CSV with a header line instead of an aligned table");

    CLI::App* show = app.add_subcommand("show", "The state after typing a count into Events and pressing Enter");
    show->add_option("--events", o.events, "The typed count")->required();
    CLI::App* table = app.add_subcommand("table", "One row per count from --from to --to, every --every");
    table->add_option("--from", o.from, "The first count")->required();
    table->add_option("--to", o.to, "The last count at most")->required();
    table->add_option("--every", o.every, "The step between rows, 1 or more")->capture_default_str();
    app.add_subcommand("edges", "The ends of the mode's range: top, past-top, bottom, past-bottom");
    CLI::App* calibrate =
        app.add_subcommand("calibrate", "The roller diameter for which a count gives a measured length or time");
    calibrate->add_option("--events", o.events, "The counted events, 1 or more")->required();
    calibrate->add_option("--metres", o.metres, "The measured length of tape, in metres");
    calibrate->add_option("--seconds", o.seconds, "The measured playing time at --speed, in seconds");
    CLI::App* locate = app.add_subcommand("locate", "The runs of counts whose time display shows a text");
    locate->add_option("--time", o.time, "The time display's text, such as ' 1.02.03'")->required();

    std::vector<const char*> argv{"reelwise-cli"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    try {
        app.parse(static_cast<int>(argv.size()), argv.data());
        for (const CLI::App* command : app.get_subcommands())
            return RunCommand(*command, o, out, err);
        return 0;
    } catch (const CLI::CallForHelp& help) {
        return app.exit(help, out, err);
    } catch (const CLI::CallForAllHelp& help) {
        return app.exit(help, out, err);
    } catch (const CLI::CallForVersion& version) {
        return app.exit(version, out, err);
    } catch (const CLI::ParseError& error) {
        err << "reelwise-cli: " << error.what() << "\nRun with --help for more information.\n";
        return UsageStatus;
    } catch (const UsageError& error) {
        err << "reelwise-cli: " << error.what() << "\nRun with --help for more information.\n";
        return UsageStatus;
    } catch (const Exception& failure) {
        // As the window's error box would show it.
        err << "reelwise-cli: " << ErrorBoxText(failure.Message()) << "\n";
        return FailureStatus;
    }
}

}  // namespace reelwise
