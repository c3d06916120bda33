// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// What a test reads back of a program it ran as a shell runs it: the
// command's exit status and the bytes of the files it wrote. Standard C++
// only; the commands are the platform's shell's.

// The bytes of a file as they are on disk (no line ends turned), empty
// where it cannot be read. A path made with std::filesystem::u8path names
// a file beyond ASCII on Windows too.
inline std::string ReadBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The exit status of a shell command: 0 to 255, -1 where a signal ended it.
inline int ShellStatus(const std::string& command)
{
    const int status = std::system(command.c_str());
#ifdef _WIN32
    return status;
#else
    return status >= 0 && (status & 0x7F) == 0 ? (status >> 8) & 0xFF : -1;  // WEXITSTATUS, without POSIX headers
#endif
}

// Text as a program writes it to a redirected standard output or error:
// each line's end is the platform's, CR LF on Windows.
inline std::string PlatformLines(const std::string& text)
{
#ifdef _WIN32
    std::string lines;
    for (const char c : text) {
        if (c == '\n')
            lines += '\r';
        lines += c;
    }
    return lines;
#else
    return text;
#endif
}
