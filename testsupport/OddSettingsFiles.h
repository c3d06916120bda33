// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

// Settings files that no user should have but some will, made in a given
// place: shared by the start-up tests, which check what the window takes
// from them, and the start-up benchmark, which times them.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace reelwise::oddfiles {

// The values that the large files carry, at their very start or end.
inline const std::string GeneralSection = "[General]\r\nEvents=1000\r\nMode=2\r\n";

// 1 MB of bytes from a fixed generator: no section header in it.
inline void Binary(const std::string& path)
{
    std::string bytes(1 << 20, '\0');
    uint32_t x = 12345;
    for (char& b : bytes) {
        x = x * 1664525u + 1013904223u;
        b = static_cast<char>(x >> 24);
    }
    std::ofstream(path, std::ios::binary) << bytes;
}

// 100 MB: the program's section, then 1.6 million lines of another.
inline void Huge(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    out << GeneralSection << "[Tape]\r\n";
    const std::string line = "Reel=a line of sixty-odd bytes that a program left behind\r\n";
    for (size_t written = 0; written < 100'000'000; written += line.size())
        out << line;
}

// 100000 sections of another program, then the program's own.
inline void ManySections(const std::string& path)
{
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 100000; ++i)
        out << "[Reel " << i << "]\r\nLength=" << i << "\r\n";
    out << GeneralSection;
}

// A folder in the file's place: it cannot be read.
inline void Folder(const std::string& path)
{
    std::filesystem::create_directory(path);
}

// A link to a device that never ends; Windows has no such device, and
// there it is a file beyond the largest that is read (sparse where the file
// system can), which fails the same way.
inline void Endless(const std::string& path)
{
#ifdef _WIN32
    std::ofstream(path, std::ios::binary) << GeneralSection;
    std::filesystem::resize_file(path, uintmax_t{200} << 20);
#else
    std::filesystem::create_symlink("/dev/zero", path);
#endif
}

}  // namespace reelwise::oddfiles
