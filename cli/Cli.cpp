#include "cli/Cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "cli/CounterQueries.h"
#include "cli/CsvReader.h"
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

// The answer could not be written (a full disk, a closed pipe): the
// system's error number.
struct AnswerNotWritten {
    int error;
};

// A file that verify cannot read or parse: status 2, like a usage error,
// but without the hint to --help.
class InputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A text from the command line or a file, fit to be written into a message:
// control characters (a typed ESC, a line break) shown escaped, so that
// none of them reaches the terminal as what it is.
//   Printable("a\x1b[2Jb") -> "a\\x1b[2Jb"      Printable("tab\there") -> "tab\\there"
std::string Printable(std::string_view text)
{
    std::string shown;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            shown += c;
            continue;
        }
        static constexpr char Hex[] = "0123456789abcdef";
        switch (c) {
        case '\n': shown += "\\n"; break;
        case '\r': shown += "\\r"; break;
        case '\t': shown += "\\t"; break;
        default:
            shown += "\\x";
            shown += Hex[byte >> 4];
            shown += Hex[byte & 0xF];
        }
    }
    return shown;
}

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
        throw UsageError("--speed: '" + text + "' is no speed from 0.001 to 2147483.647 cm/s with at most three "
                         "decimals");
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

// Says on standard error that a parameter was held as the window's field
// holds it; the answer is that of the held value.
void NoteHeld(std::ostream& err, const char* option, const std::string& typed, const std::string& held,
              const char* field)
{
    err << "reelwise-cli: " << option << " " << Printable(typed) << " is held to " << held << " as the " << field
        << " field holds it\n";
}

// The reset counter with the parameters taken over as the window takes them.
Counter StartWith(const std::string& diameterText, const std::string& speedText, int mode, std::ostream& err)
{
    Counter start;
    start.FSpeed = ParseSpeed(speedText);
    const double typed = ParseTyped(diameterText, "--diameter");
    start.ApplyDiameter(HeldToRange(typed, DiameterFieldDesign), mode);
    // The field holds its range and the counter whole micrometres.
    constexpr double MicrometresPerMillimetre = 1000;
    if (std::abs(typed * MicrometresPerMillimetre - static_cast<double>(start.FDiameter)) >
        1e-6 * std::max(1.0, std::abs(typed * MicrometresPerMillimetre)))
        NoteHeld(err, "--diameter", diameterText, FieldText(DiameterInMillimetres(start.FDiameter), DiameterFieldDesign),
                 "diameter");
    return start;
}

// A count typed into the events field, with a note where the field holds it.
double TypedCount(const std::string& text, const char* option, std::ostream& err)
{
    const double typed = ParseTyped(text, option);
    if (IsHeldByField(typed, EventsFieldDesign))
        NoteHeld(err, option, text, FieldText(HeldToRange(typed, EventsFieldDesign), EventsFieldDesign), "events");
    return typed;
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

    // A command ends with Finish(); a sheet left by an error writes nothing
    // more.
    void Finish() { Flush(); }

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

    // Writes what is buffered; a stream that refuses it ends the command.
    void Flush()
    {
        out_.write(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
        buffer_.clear();
        if (!out_)
            throw AnswerNotWritten{errno};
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
        if (column == "row")
            return 8;
        if (column == "column")
            return 8;   // raw_time
        if (column == "logged" || column == "expected")
            return 14;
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
    std::string events, from, to, every = "1", metres, seconds, time, file, max;
    int64_t maxTableRows = 0;
};

void Show(const Counter& start, int mode, const Options& o, std::ostream& out, std::ostream& err)
{
    const CounterTexts texts = DisplayOf(AfterTyping(start, TypedCount(o.events, "--events", err), mode), mode);
    Sheet sheet(out, o.csv, StateHeader);
    sheet.StateRow(texts);
    sheet.Finish();
}

void Table(const Counter& start, int mode, const Options& o, std::ostream& out, std::ostream& err)
{
    const double from = TypedCount(o.from, "--from", err), to = TypedCount(o.to, "--to", err);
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
    sheet.Finish();
}

void Edges(const Counter& start, int mode, const Options& o, std::ostream& out)
{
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
    sheet.Finish();
}

// The metrage's text without the field's cap: the metrage the difference
// is computed from (the field shows at most 100000 m).
std::string TrueMetrageText(int64_t metrage)
{
    return NumberToText(MetrageInMetres(metrage), ffFixed, 18, MetrageFieldDesign.digits);
}

int Calibrate(const Counter& start, const Options& o, std::ostream& out, std::ostream& err)
{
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
    if (!found.withinReach) {
        err << "reelwise-cli: no roller diameter from 0.001 to 65535 mm comes within one step of that; the nearest "
               "end is "
            << FieldText(DiameterInMillimetres(found.diameter), DiameterFieldDesign) << " mm, which gives "
            << TrueMetrageText(found.metrage) << " m\n";
        return FailureStatus;
    }
    Sheet sheet(out, o.csv, {"diameter", "metrage", "difference_um"});
    sheet.Row({FieldText(DiameterInMillimetres(found.diameter), DiameterFieldDesign), TrueMetrageText(found.metrage),
               ScaledText(found.metrage * scale - target, scale)});
    sheet.Finish();
    return 0;
}

int Locate(const Counter& start, int mode, const Options& o, std::ostream& out, std::ostream& err)
{
    const std::vector<CountRun> runs = LocateTime(start, mode, o.time);
    if (runs.empty()) {
        err << "reelwise-cli: no count between the range's ends shows '" << Printable(o.time) << "'\n";
        return FailureStatus;
    }
    Sheet sheet(out, o.csv, {"first", "last"});
    for (const CountRun& run : runs)
        sheet.Row({std::to_string(run.first), std::to_string(run.last)});
    sheet.Finish();
    return 0;
}

// A logged count: a whole number with an optional sign, blanks around it.
bool IsCount(std::string_view cell)
{
    cell = TrimBlanks(cell);
    if (!cell.empty() && (cell.front() == '-' || cell.front() == '+'))
        cell.remove_prefix(1);
    return !cell.empty() && std::all_of(cell.begin(), cell.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks a counter's log against the model: each row's count as `show`
// takes it, each logged cell against the text the window shows.
int Verify(const Counter& start, int mode, const Options& o, std::istream& standardInput, std::ostream& out,
           std::ostream& err)
{
    int64_t maxDifferences = std::numeric_limits<int64_t>::max();
    if (!o.max.empty()) {
        const std::optional<int64_t> max = ParseDecimal(o.max, 0);
        if (!max || *max < 1)
            throw UsageError("--max: '" + o.max + "' is no whole number of 1 or more");
        maxDifferences = *max;
    }
    std::ifstream file;
    if (o.file != "-") {
        // Paths are UTF-8 on every platform.
        const std::filesystem::path path(std::u8string(o.file.begin(), o.file.end()));
        // A folder opens as a file on some systems and fails only when read.
        std::error_code ignored;
        if (std::filesystem::is_directory(path, ignored))
            throw InputError("cannot read '" + o.file + "': it is a folder");
        file.open(path, std::ios::binary);
        if (!file)
            throw InputError("cannot read '" + o.file + "': " + std::strerror(errno));
    }
    std::istream& log = o.file == "-" ? standardInput : file;
    const std::string source = o.file == "-" ? std::string("standard input") : o.file;
    CsvReader reader(log);
    std::vector<std::string> cells;
    size_t line = 0;
    const auto where = [&] { return source + ", line " + std::to_string(line); };
    const auto refuseFailedRead = [&] {
        if (!reader.Error().empty())
            throw InputError(where() + ": " + reader.Error());
        if (reader.ReadFailed())
            throw InputError(source + ": cannot be read to its end");
    };
    if (!reader.Next(cells, line)) {
        refuseFailedRead();
        throw InputError(source + ": no header line");
    }
    // The columns that are checked; any others are the log's own.
    enum Column { cEvents, cMetrage, cRawTime, cTime, ColumnCount };
    constexpr const char* Names[ColumnCount] = {"events", "metrage", "raw_time", "time"};
    std::optional<size_t> at[ColumnCount];
    for (size_t i = 0; i < cells.size(); ++i) {
        for (int c = 0; c < ColumnCount; ++c) {
            if (TrimBlanks(cells[i]) != Names[c])
                continue;
            if (at[c])
                throw InputError(where() + ": the column '" + Names[c] + "' twice");
            at[c] = i;
        }
    }
    if (!at[cEvents])
        throw InputError(where() + ": no column 'events' in the header");
    const size_t width = cells.size();

    Sheet sheet(out, o.csv, {"row", "column", "logged", "expected"});
    int64_t rows = 0, differingRows = 0, differences = 0;
    bool stopped = false;
    while (!stopped && reader.Next(cells, line)) {
        if (cells.size() == 1 && cells[0].empty() && width > 1)
            continue;  // a blank line
        if (cells.size() != width)
            throw InputError(where() + ": " + std::to_string(cells.size()) + " cells where the header has " +
                             std::to_string(width));
        const std::string& count = cells[*at[cEvents]];
        if (!IsCount(count))
            throw InputError(where() + ": the events cell '" + count + "' is no count");
        ++rows;
        const CounterTexts texts = DisplayOf(AfterTyping(start, TextToNumber(count), mode), mode);
        const std::string* expected[ColumnCount] = {&texts.events, &texts.metrage, &texts.rawTime, &texts.time};
        bool differs = false;
        for (int c = 0; c < ColumnCount && !stopped; ++c) {
            if (!at[c])
                continue;
            const std::string& logged = cells[*at[c]];
            if (TrimBlanks(logged) == TrimBlanks(*expected[c]))
                continue;
            differs = true;
            sheet.Row({std::to_string(rows), Names[c], logged, *expected[c]});
            stopped = ++differences >= maxDifferences;
        }
        differingRows += differs ? 1 : 0;
    }
    refuseFailedRead();
    sheet.Finish();
    // The summary goes beside CSV, not into it.
    std::ostream& summary = o.csv ? err : out;
    summary << rows << (rows == 1 ? " row" : " rows") << " read, " << differingRows
            << (differingRows == 1 ? " row differs" : " rows differ");
    if (stopped)
        summary << "; stopped after " << differences << (differences == 1 ? " difference" : " differences");
    summary << "\n";
    return differences > 0 ? FailureStatus : 0;
}

int RunCommand(const CLI::App& command, const Options& o, std::istream& in, std::ostream& out, std::ostream& err)
{
    const int mode = ParseMode(o.mode);
    const Counter start = StartWith(o.diameter, o.speed, mode, err);
    const std::string name = command.get_name();
    if (name == "show")
        Show(start, mode, o, out, err);
    else if (name == "table")
        Table(start, mode, o, out, err);
    else if (name == "edges")
        Edges(start, mode, o, out);
    else if (name == "calibrate")
        return Calibrate(start, o, out, err);
    else if (name == "locate")
        return Locate(start, mode, o, out, err);
    else if (name == "verify")
        return Verify(start, mode, o, in, out, err);
    return 0;
}

const char* const Commands[] = {"show", "table", "edges", "calibrate", "locate", "verify"};

// The first word that is no option nor an option's value: the command.
std::optional<std::string> CommandWord(const std::vector<std::string>& arguments)
{
    static const std::string_view WithValue[] = {"--mode", "--speed", "--diameter"};
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word.rfind("-", 0) != 0)
            return word;
        if (std::find(std::begin(WithValue), std::end(WithValue), word) != std::end(WithValue))
            ++i;
    }
    return std::nullopt;
}

// A failed write of the answer. A closed pipe (`| head -1`) ends quietly:
// the reader has what it wanted.
int NotWritten(int error, std::ostream& err)
{
#ifdef EPIPE
    if (error == EPIPE)
        return FailureStatus;
#endif
    err << "reelwise-cli: cannot write the answer: "
        << (error != 0 ? std::strerror(error) : "the output refused it") << "\n";
    return FailureStatus;
}

// An option given more than once, of the program or of its command: a
// person means one value, and the tool does not guess which.
void RefuseRepeats(const CLI::App& level)
{
    for (const CLI::Option* option : level.get_options()) {
        if (option->count() > 1)
            throw UsageError(option->get_name() + " is given more than once");
    }
    for (const CLI::App* command : level.get_subcommands())
        RefuseRepeats(*command);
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
    std::istringstream nothing;
    return RunCli(arguments, nothing, out, err, maxTableRows);
}

int RunCli(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out, std::ostream& err,
           int64_t maxTableRows)
{
    CLI::App app{"The counter of a reel-to-reel tape recorder, from the command line:\n"
                 "every figure as the Reelwise window shows it.",
                 "reelwise-cli"};
    app.set_version_flag("--version", std::string("reelwise-cli ") + REELWISE_VERSION, "Print the version");
    app.set_help_flag("--help,-h", "Print this help");
    app.require_subcommand(1);
    app.fallthrough();
    // "/path/log.csv" is a file everywhere, not a Windows-style "/option".
    app.allow_windows_style_options(false);
    app.get_formatter()->column_width(26);
    app.get_formatter()->label("SUBCOMMAND", "COMMAND");
    Options o;
    o.maxTableRows = maxTableRows;
    // Each option takes every value given, so that a repeat is seen and
    // refused, not silently overridden.
    const auto common = [&](CLI::App& on) {
        on.add_option("--mode", o.mode, "0 6 digits signed, 1 unsigned, 2 unsigned s/10,\n3 signed s/10, none")
            ->type_name("MODE")->capture_default_str()->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        on.add_option("--speed", o.speed, "Tape speed, 0.001 to 2147483.647, at most\nthree decimals")
            ->type_name("CM_PER_S")->capture_default_str()->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        on.add_option("--diameter", o.diameter, "Roller diameter, 0 to 65535, as typed into\nthe window")
            ->type_name("MM")->capture_default_str()->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
        on.add_flag("--csv", o.csv, "RFC 4180 CSV with a header line");
    };
    common(app);
    const auto value = [](CLI::App* command, const char* name, std::string& into, const char* type,
                          const char* what) {
        return command->add_option(name, into, what)->type_name(type)->multi_option_policy(
            CLI::MultiOptionPolicy::TakeAll);
    };
    const char* const commonFooter =
        "Common options, before or after the command:\n"
        "  --mode MODE, --speed CM_PER_S, --diameter MM, --csv (see reelwise-cli --help)";

    CLI::App* show = app.add_subcommand("show", "The state after typing a count into Events and Enter");
    value(show, "--events", o.events, "N", "The typed count")->required();
    CLI::App* table = app.add_subcommand("table", "One row per count from --from to --to");
    value(table, "--from", o.from, "N", "The first count")->required();
    value(table, "--to", o.to, "N", "The last count at most")->required();
    value(table, "--every", o.every, "N", "The step between rows, 1 or more (1)");
    CLI::App* edges = app.add_subcommand("edges", "The ends of the mode's range and past them");
    CLI::App* calibrate = app.add_subcommand("calibrate", "The roller diameter for a measured run");
    value(calibrate, "--events", o.events, "N", "The counted events, 1 or more")->required();
    value(calibrate, "--metres", o.metres, "M", "The measured length of tape, in metres");
    value(calibrate, "--seconds", o.seconds, "S", "The measured playing time at --speed");
    CLI::App* locate = app.add_subcommand("locate", "The runs of counts whose display shows a text");
    value(locate, "--time", o.time, "TEXT", "The time display's text, such as ' 1.02.03'")->required();
    CLI::App* verify = app.add_subcommand("verify", "Check a counter's CSV log against the model");
    verify->add_option("file", o.file, "The log (- for standard input)")->type_name("FILE")->required();
    value(verify, "--max", o.max, "N", "Stop after N differences");
    for (CLI::App* command : {show, table, edges, calibrate, locate, verify}) {
        command->footer(commonFooter);
        command->group("Commands");
    }

    std::vector<const char*> argv{"reelwise-cli"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    const auto usage = [&](const std::string& message) {
        err << "reelwise-cli: " << Printable(message) << "\nRun with --help for more information.\n";
        return UsageStatus;
    };
    int status = 0;
    try {
        try {
            app.parse(static_cast<int>(argv.size()), argv.data());
        } catch (const CLI::ParseError&) {
            // A mistyped command: named with the commands there are.
            const std::optional<std::string> word = CommandWord(arguments);
            if (word && std::find(std::begin(Commands), std::end(Commands), *word) == std::end(Commands))
                throw UsageError("unknown command '" + *word +
                                 "'; the commands are show, table, edges, calibrate, locate, verify");
            throw;
        }
        RefuseRepeats(app);
        for (const CLI::App* command : app.get_subcommands())
            status = RunCommand(*command, o, in, out, err);
    } catch (const CLI::CallForHelp& help) {
        status = app.exit(help, out, err);
    } catch (const CLI::CallForAllHelp& help) {
        status = app.exit(help, out, err);
    } catch (const CLI::CallForVersion& version) {
        status = app.exit(version, out, err);
    } catch (const CLI::ParseError& error) {
        return usage(error.what());
    } catch (const UsageError& error) {
        return usage(error.what());
    } catch (const InputError& error) {
        err << "reelwise-cli: " << Printable(error.what()) << "\n";
        return UsageStatus;
    } catch (const AnswerNotWritten& failure) {
        return NotWritten(failure.error, err);
    } catch (const Exception& failure) {
        // As the window's error box would show it.
        err << "reelwise-cli: " << ErrorBoxText(failure.Message()) << "\n";
        return FailureStatus;
    }
    // Success only once the whole answer has left.
    if (!out.flush())
        return NotWritten(errno, err);
    return status;
}

}  // namespace reelwise
