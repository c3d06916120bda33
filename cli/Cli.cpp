// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "cli/Cli.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string_view>

#include "cli/CommandLineValues.h"
#include "cli/Commands.h"
#include "cli/Printable.h"
#include "runtime/AnswerStatus.h"
#include "runtime/ErrorText.h"
#include "runtime/Exception.h"

#ifndef REELWISE_VERSION
#define REELWISE_VERSION "unknown"
#endif

namespace reelwise {

CLI::Option* AddValue(CLI::App& command, const char* name, std::string& into, const char* type, const char* what)
{
    return command.add_option(name, into, what)->type_name(type)->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
}

namespace {

// The options every command takes, before or after the command's name.
struct CommonOptions {
    std::string mode = "0", speed = "19.05", diameter = "37.9";
    bool csv = false;
};

const char* const CommonFooter =
    "Common options, before or after the command:\n"
    "  --mode MODE, --speed CM_PER_S, --diameter MM, --csv (see reelwise-cli --help)";

// A number given as a word of its own ("-5" after --from): no option.
bool IsNumber(std::string_view word)
{
    return word.size() > 1 && word[0] == '-' && (std::isdigit(static_cast<unsigned char>(word[1])) || word[1] == '.');
}

// The option a word names at a level of the command line, or nothing.
const CLI::Option* OptionNamed(const CLI::App& level, const std::string& name)
{
    return level.get_option_no_throw(name);
}

// The command a word names, or nothing.
const CLI::App* CommandNamed(const std::vector<const CLI::App*>& commands, const std::string& word)
{
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const CLI::App* command) { return command->get_name() == word; });
    return found == commands.end() ? nullptr : *found;
}

// The first option word that neither the program nor the command it
// follows knows ("--bogus", "-x"), named before any other fault of the
// line: a mistyped option is the reason a required one seems missing.
// After a word that is no command, an option of any command counts as
// known (the command itself is the fault then).
std::optional<std::string> FirstUnknownOption(const CLI::App& app, const std::vector<const CLI::App*>& commands,
                                              const std::vector<std::string>& arguments)
{
    const CLI::App* command = nullptr;
    bool unknownCommand = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word == "--")
            break;
        if (word.size() < 2 || word[0] != '-' || IsNumber(word)) {
            if (command == nullptr && !unknownCommand) {
                command = CommandNamed(commands, word);
                unknownCommand = command == nullptr;
            }
            continue;
        }
        const std::string name = word.substr(0, word.find('='));
        const CLI::Option* option = OptionNamed(app, name);
        if (option == nullptr && command != nullptr)
            option = OptionNamed(*command, name);
        if (option == nullptr && unknownCommand) {
            for (const CLI::App* any : commands) {
                if ((option = OptionNamed(*any, name)) != nullptr)
                    break;
            }
        }
        if (option == nullptr)
            return name;
        // Its value is the next word, unless it came with "=" (a flag has none).
        if (option->get_expected_max() > 0 && word.find('=') == std::string::npos)
            ++i;
    }
    return std::nullopt;
}

// The first word that is no option nor an option's value: the command.
std::optional<std::string> CommandWord(const CLI::App& app, const std::vector<std::string>& arguments)
{
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& word = arguments[i];
        if (word.size() < 2 || word[0] != '-')
            return word;
        const CLI::Option* option = OptionNamed(app, word);
        if (option != nullptr && option->get_expected_max() > 0)
            ++i;
    }
    return std::nullopt;
}

// An option given more than once, of the program or of its command: a
// person means one value, and the tool does not guess which. An option
// that gathers values (drive's --set KEY=VALUE) is given once per value.
void RefuseRepeats(const CLI::App& level)
{
    for (const CLI::Option* option : level.get_options()) {
        if (option->count() > 1 && option->get_items_expected_max() <= 1)
            throw UsageError(option->get_name() + " is given more than once");
    }
    for (const CLI::App* command : level.get_subcommands())
        RefuseRepeats(*command);
}

}  // namespace

int RunCli(const std::vector<std::string>& arguments, const CliStreams& streams, FileSystem& files,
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
    CommonOptions common;
    AddValue(app, "--mode", common.mode, "MODE", "0 6 digits signed, 1 unsigned, 2 unsigned s/10,\n3 signed s/10, none")
        ->capture_default_str();
    AddValue(app, "--speed", common.speed, "CM_PER_S", "Tape speed, 0.001 to 2147483.647, at most\nthree decimals")
        ->capture_default_str();
    AddValue(app, "--diameter", common.diameter, "MM", "Roller diameter, 0 to 65535, as typed into\nthe window")
        ->capture_default_str();
    app.add_flag("--csv", common.csv, "RFC 4180 CSV with a header line");

    // Each command's options bound to the command's own object.
    std::vector<std::pair<CLI::App*, std::unique_ptr<Command>>> commands;
    std::vector<const CLI::App*> levels;
    for (const CommandEntry& entry : CommandTable()) {
        CLI::App* level = app.add_subcommand(entry.name, entry.summary);
        level->footer(CommonFooter);
        level->group("Commands");
        std::unique_ptr<Command> command = entry.make();
        command->AddOptions(*level);
        commands.emplace_back(level, std::move(command));
        levels.push_back(level);
    }

    std::vector<const char*> argv{"reelwise-cli"};
    for (const std::string& argument : arguments)
        argv.push_back(argument.c_str());
    std::ostream& err = streams.err;
    const auto usage = [&](const std::string& message) {
        err << "reelwise-cli: " << Printable(message) << "\nRun with --help for more information.\n";
        return UsageStatus;
    };
    int status = 0;
    try {
        if (const std::optional<std::string> unknown = FirstUnknownOption(app, levels, arguments))
            throw UsageError("unknown option '" + *unknown + "'");
        try {
            app.parse(static_cast<int>(argv.size()), argv.data());
        } catch (const CLI::ParseError&) {
            // A mistyped command: named with the commands there are.
            const std::optional<std::string> word = CommandWord(app, arguments);
            if (word && CommandNamed(levels, *word) == nullptr)
                throw UsageError("unknown command '" + *word + "'; the commands are " + CommandNames());
            throw;
        }
        RefuseRepeats(app);
        for (const auto& [level, command] : commands) {
            if (!level->parsed())
                continue;
            const int mode = ParseMode(common.mode);
            const CommandContext context{StartWith(common.diameter, common.speed, mode, err),
                                         mode,
                                         common.csv,
                                         streams.in,
                                         streams.out,
                                         err,
                                         files,
                                         maxTableRows,
                                         app.get_option("--speed")->count() > 0,
                                         app.get_option("--diameter")->count() > 0};
            status = command->Run(context);
        }
    } catch (const CLI::CallForHelp& help) {
        status = app.exit(help, streams.out, err);
    } catch (const CLI::CallForAllHelp& help) {
        status = app.exit(help, streams.out, err);
    } catch (const CLI::CallForVersion& version) {
        status = app.exit(version, streams.out, err);
    } catch (const CLI::ParseError& error) {
        return usage(error.what());
    } catch (const UsageError& error) {
        return usage(error.what());
    } catch (const InputError& error) {
        err << "reelwise-cli: " << Printable(error.what()) << "\n";
        return UsageStatus;
    } catch (const AnswerNotWritten& failure) {
        return AnswerNotWrittenStatus(failure.error, err, "reelwise-cli");
    } catch (const Exception& failure) {
        // As the window's error box would show it.
        err << "reelwise-cli: " << ErrorBoxText(failure.Message()) << "\n";
        return FailureStatus;
    }
    // Success only once the whole answer has left.
    const int written = AnswerStatus(streams.out, err, "reelwise-cli");
    return written != 0 ? written : status;
}

int RunCli(const std::vector<std::string>& arguments, std::istream& in, std::ostream& out, std::ostream& err,
           int64_t maxTableRows)
{
    return RunCli(arguments, CliStreams{in, out, err}, FileSystem::Native(), maxTableRows);
}

int RunCli(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err, int64_t maxTableRows)
{
    std::istringstream nothing;
    return RunCli(arguments, nothing, out, err, maxTableRows);
}

}  // namespace reelwise
