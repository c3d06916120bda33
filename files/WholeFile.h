// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "files/FileSystem.h"

namespace reelwise {

// Reads a whole file. A file that does not exist, and a folder in its place,
// give no text and no error. Throws EFOpenError "Cannot open file <path>"
// for a file that exists but cannot be opened (no access), EReadError
// "Stream read error" when reading fails or the file is beyond 128 MiB,
// which is known before any of it is read.
std::optional<std::string> ReadWholeFile(const std::string& path,
                                         FileSystem& files = FileSystem::Native());

// Replaces a file's content with `text` so that a failure never leaves it
// damaged: the text goes to a new file in the same folder, which is flushed
// to the disk and then put in the old one's place in one step; the old file
// keeps its place until the new one is complete. The new file takes the old
// one's permissions, owner and group (as far as this user may give them). A
// symbolic link is followed, so the link stays, also when the file it
// points to is not there yet.
//
// The new file is ".<name>.<random>.tmp" beside the target, made
// exclusively: two saves at once (two windows that one logout closes) each
// write their own, and the file ends as one of the two texts, whole. A
// killed save leaves its new file behind; any later save removes such
// files once they are older than a save could take (ten minutes by the
// file system's clock). A replace that the system refuses for a moment (a
// virus scanner holding the file) is tried again for 0.6 s, and reported as
// failed when the file is still held then; one that fails halfway with the
// old file gone puts the new file in its place and never removes it, the
// only copy then.
//
// Where no new file can be made or put there (a folder the user may not
// write to, holding a file they may), the file is rewritten in place: the
// space is reserved first where the file system can, and the old content is
// put back if the write still fails.
//
// A file the user may not write is left alone, as is a folder in its place.
// Throws EFCreateError "Cannot create file <path>" for those and when the
// file can be written neither way, EWriteError "Stream write error" when
// not all of the text could be written. Either way the old file is as it was.
void WriteWholeFile(const std::string& path, std::string_view text,
                    FileSystem& files = FileSystem::Native());

}  // namespace reelwise
