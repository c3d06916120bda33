// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <memory>
#include <streambuf>

#include "files/FileSystem.h"

namespace reelwise {

// Makes standard output and standard error write as the platform's user
// reads them; call before anything is written. Elsewhere than on Windows
// they stay as they are. On Windows each goes through ConsoleBuffer.
void PrepareStandardStreams();

// The buffer of a standard stream on Windows (nothing elsewhere): every line
// ends CR LF (a lone LF becomes CR LF, a CSV row's own CR LF stays), and
// what the program writes as UTF-8 reaches a console as its text (UTF-16,
// as Windows' consoles take it whatever their code page) and a pipe or a
// file as the bytes they are. A write that fails sets errno and fails the
// stream.
//   "B\xC3\xA4nder\n" to a console -> L"Bänder\r\n";  to a file -> "B\xC3\xA4nder\r\n"
std::unique_ptr<std::streambuf> ConsoleBuffer(FileHandle stream);

}  // namespace reelwise
