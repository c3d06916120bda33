// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The worked examples of the documentation (the README and every page of
// docs/), run: every "$ reelwise-cli" line of a console block is run
// through the tool, and what it prints must be the lines that follow it,
// so that the text cannot drift from the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/Cli.h"

namespace reelwise {
namespace {

struct Example {
    int line;  // of the command, in the file
    std::vector<std::string> arguments;
    std::string output;
};

// The words of a command line as a POSIX shell splits them: blanks between
// words, quotes ("..." or '...') around blanks, a "#" comment at the end.
std::vector<std::string> Words(const std::string& command)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    char quote = 0;
    for (const char c : command) {
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else
                word += c;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == '#' && !inWord) {
            break;
        } else if (c == ' ') {
            if (inWord)
                words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.push_back(word);
    return words;
}

std::vector<Example> ExamplesOf(const std::string& path)
{
    std::ifstream file(path);
    EXPECT_TRUE(file.is_open()) << path;
    std::vector<Example> examples;
    bool inConsole = false;
    int number = 0;
    for (std::string line; std::getline(file, line);) {
        ++number;
        if (line.rfind("```", 0) == 0) {
            inConsole = line == "```console";
            continue;
        }
        if (!inConsole)
            continue;
        if (line.rfind("$ reelwise-cli", 0) == 0) {
            std::vector<std::string> words = Words(line.substr(2));
            words.erase(words.begin());
            examples.push_back({number, words, ""});
        } else if (line.rfind("$ ", 0) == 0) {
            ADD_FAILURE() << path << ":" << number << ": a console example of another program";
        } else if (!examples.empty() && line.empty() && examples.back().output.empty()) {
            continue;
        } else if (!examples.empty()) {
            examples.back().output += line + "\n";
        }
    }
    return examples;
}

// Blank lines between examples separate them; a CSV answer's lines end in
// CR LF, which the page shows as line ends.
std::string AsShown(std::string output)
{
    std::string shown;
    for (const char c : output) {
        if (c != '\r')
            shown += c;
    }
    while (shown.size() >= 2 && shown.compare(shown.size() - 2, 2, "\n\n") == 0)
        shown.pop_back();
    return shown;
}

// The README and every page of the guide, in a fixed order: an example
// runs wherever the guide puts it.
std::vector<std::filesystem::path> Pages()
{
    const std::filesystem::path source(REELWISE_SOURCE_DIR);
    std::vector<std::filesystem::path> pages;
    for (const auto& entry : std::filesystem::directory_iterator(source / "docs")) {
        if (entry.path().extension() == ".md")
            pages.push_back(entry.path());
    }
    std::sort(pages.begin(), pages.end());
    pages.insert(pages.begin(), source / "README.md");
    return pages;
}

TEST(DocExamples, EveryWorkedExampleIsWhatTheToolPrints)
{
    // The pages whose examples the reader is told to try: each must still
    // have some, so that a block whose fence lost its "console" is noticed.
    const std::vector<std::string> withExamples = {"counter-model.md", "tape.md", "command-line.md", "marks-export.md"};
    std::vector<std::string> found;
    for (const std::filesystem::path& page : Pages()) {
        const std::string path = page.string();
        const std::vector<Example> examples = ExamplesOf(path);
        if (!examples.empty())
            found.push_back(page.filename().string());
        for (const Example& example : examples) {
            SCOPED_TRACE(path + ":" + std::to_string(example.line));
            // A file the example names lies in the source tree.
            std::vector<std::string> arguments = example.arguments;
            for (std::string& argument : arguments) {
                if (argument.rfind("docs/", 0) == 0)
                    argument = std::string(REELWISE_SOURCE_DIR) + "/" + argument;
            }
            std::ostringstream out, err;
            RunCli(arguments, out, err);
            EXPECT_EQ(AsShown(out.str()), AsShown(example.output));
        }
    }
    for (const std::string& page : withExamples)
        EXPECT_NE(std::find(found.begin(), found.end(), page), found.end()) << "no example in docs/" << page;
}

// The sensor protocol's example: its board's lines, read by listen from
// standard input, count as the text says.
TEST(DocExamples, TheSensorProtocolsExampleCountsAsItsTextSays)
{
    std::ifstream file(std::string(REELWISE_SOURCE_DIR) + "/docs/sensor-protocol.md");
    std::string lines, line;
    while (std::getline(file, line) && line != "## An example") {
    }
    while (std::getline(file, line) && line.rfind("```", 0) != 0) {
    }
    while (std::getline(file, line) && line.rfind("```", 0) != 0)
        lines += line + "\n";
    ASSERT_FALSE(lines.empty()) << "no example in docs/sensor-protocol.md";
    std::istringstream in(lines);
    std::ostringstream out, err;
    EXPECT_EQ(RunCli({"listen", "-", "--csv"}, in, out, err), 0);
    // The third cell of each row: the events.
    std::vector<std::string> events;
    std::istringstream rows(out.str());
    std::getline(rows, line);  // the header
    while (std::getline(rows, line)) {
        const size_t second = line.find(',', line.find(',') + 1);
        events.push_back(line.substr(second + 1, line.find(',', second + 1) - second - 1));
    }
    EXPECT_EQ(events, (std::vector<std::string>{"0", "0", "1", "2", "5", "4", "3"}));
    EXPECT_EQ(err.str(), "7 counts read, 1 line skipped\n");
}

}  // namespace
}  // namespace reelwise
