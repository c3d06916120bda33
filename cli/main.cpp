// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// reelwise-cli: the counter of the window, from the command line.
#include <iostream>
#include <string>
#include <vector>

#include "cli/Cli.h"
#include "files/Console.h"
#include "files/FileReadBuffer.h"

int main(int argc, char** argv)
{
    using namespace reelwise;
    std::ios::sync_with_stdio(false);
    PrepareStandardStreams();  // Windows: CR LF lines, a console's text as UTF-16
    // Standard input through the file system: bytes as they come on every
    // platform, and a failing read said as one.
    FileReadBuffer input(FileSystem::Native(), FileSystem::StandardInput(), FileReadBuffer::Borrowed);
    std::istream in(&input);
    return RunCli(std::vector<std::string>(argv + 1, argv + argc), CliStreams{in, std::cout, std::cerr});
}
