// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The console of Linux, macOS and the BSDs: bytes as they are, lines
// ended LF.
#include "files/Console.h"

namespace reelwise {

void PrepareStandardStreams() {}

std::unique_ptr<std::streambuf> ConsoleBuffer(FileHandle)
{
    return nullptr;
}

}  // namespace reelwise
