// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "files/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <exception>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "runtime/Exception.h"

namespace reelwise {
namespace {

constexpr size_t ReadChunk = 64 * 1024;
// The largest file read: far beyond any settings file, small enough that
// reading one never runs the machine out of memory.
constexpr size_t MaxFileSize = size_t{128} * 1024 * 1024;
constexpr int TempNameAttempts = 100;
constexpr std::string_view TempSuffix = ".tmp";
constexpr uint32_t NewFileMode = 0666;  // narrowed by the user's umask
// A new-text file older than this is a killed save's leftover: no save
// takes that long, not even one of the largest file to a slow memory stick.
constexpr int64_t StaleLeftoverSeconds = 10 * 60;
// A replace refused for a moment is tried this often, the waits doubling
// from the first: 20 to 320 ms, 0.62 s in all.
constexpr int ReplaceAttempts = 6;
constexpr std::chrono::milliseconds FirstRetryDelay{20};

// Closes a descriptor on every path out of a function.
class Descriptor {
public:
    Descriptor(FileSystem& files, FileHandle fd) : files_(files), fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (fd_ != NoFile)
            files_.Close(fd_);
    }

    FileHandle Get() const { return fd_; }
    // Closes now, reporting the result: a failing close may be the first
    // news of a write that did not reach the disk.
    bool Close()
    {
        const FileHandle fd = fd_;
        fd_ = NoFile;
        return files_.Close(fd);
    }

private:
    FileSystem& files_;
    FileHandle fd_;
};

// Reads to the end of a file, taking `expectedSize` bytes first (a regular
// file's size) and more as long as the file gives them. False when reading
// fails, or when the file goes on beyond MaxFileSize: a device such as
// /dev/zero never ends, and no settings file comes anywhere near that size.
bool ReadAll(FileSystem& files, FileHandle fd, std::string& text, size_t expectedSize = 0)
{
    // One byte more than expected, so that a file of that size ends at once.
    text.resize(std::min(expectedSize, MaxFileSize) + 1);
    size_t have = 0;
    for (;;) {
        if (have == text.size()) {
            if (have > MaxFileSize)
                return false;
            text.resize(std::min(std::max(have * 2, ReadChunk), MaxFileSize + 1));
        }
        const int64_t got = files.ReadAt(fd, text.data() + have, text.size() - have, have);
        if (got <= 0) {
            text.resize(have);
            return got == 0;
        }
        have += static_cast<size_t>(got);
    }
}

bool WriteAll(FileSystem& files, FileHandle fd, std::string_view text)
{
    size_t done = 0;
    while (done < text.size()) {
        const int64_t put = files.WriteAt(fd, text.data() + done, text.size() - done, done);
        if (put <= 0)
            return false;
        done += static_cast<size_t>(put);
    }
    return true;
}

// The new text's files beside a target: ".<name>.<16 hex digits>.tmp", a
// name of each save's own, made exclusively, so that two saves at once (two
// windows closed by one logout) never write into one file.
std::string HiddenBeside(const std::string& target)
{
    const size_t nameStart = FileNameStart(target);
    return target.substr(0, nameStart) + "." + target.substr(nameStart);
}

// Drawn afresh for each name, so that processes forked from one another
// never draw the same names.
uint64_t RandomNumber()
{
    try {
        std::random_device source;
        return (uint64_t{source()} << 32) ^ source();
    } catch (const std::exception&) {  // no source of randomness: the exclusive create still decides
        return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

std::string NewTempPath(const std::string& target)
{
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(RandomNumber()));
    return HiddenBeside(target) + "." + digits + std::string(TempSuffix);
}

// Whether a name in the target's folder is a save's new-text file: one of
// ours, or the one fixed name that earlier versions used.
bool IsTempFileOf(std::string_view name, std::string_view hiddenName)
{
    const auto startsWith = [&](std::string_view part) { return name.substr(0, part.size()) == part; };
    const bool endsWithSuffix =
        name.size() >= TempSuffix.size() && name.substr(name.size() - TempSuffix.size()) == TempSuffix;
    return endsWithSuffix && startsWith(hiddenName) && name.size() > hiddenName.size() &&
           name[hiddenName.size()] == '.';
}

FileHandle CreateTemp(FileSystem& files, const std::string& target, uint32_t mode, std::string& temp)
{
    for (int attempt = 0; attempt < TempNameAttempts; ++attempt) {
        temp = NewTempPath(target);
        const FileHandle fd = files.Open(temp, OpenMode::CreateNew, mode);
        if (fd != NoFile || errno != EEXIST)
            return fd;
    }
    return NoFile;
}

// Removes what saves that were killed (kill -9, a power cut) left beside the
// target: new-text files older than any save takes, by the clock of the
// file system that keeps them (`now`: the time of our own new file). A save
// that runs right now is younger. Best effort.
void RemoveLeftovers(FileSystem& files, const std::string& target, const std::string& ours, int64_t now)
{
    const size_t nameStart = FileNameStart(target);
    const std::string folder = nameStart == 0 ? std::string(".") : target.substr(0, nameStart);
    const std::string hiddenName = "." + target.substr(nameStart);
    std::vector<std::string> names;
    if (!files.ListFolder(folder, names))
        return;
    for (const std::string& name : names) {
        const std::string path = target.substr(0, nameStart) + name;
        FileInfo info;
        if (path != ours && IsTempFileOf(name, hiddenName) && files.Stat(path, info) &&
            info.kind == FileInfo::Kind::Regular && now - info.modifiedSeconds > StaleLeftoverSeconds)
            files.Remove(path);
    }
}

// Puts the new file in the target's place, trying again for a while when the
// system refuses for a moment (EBUSY): on Windows a virus scanner, an
// indexer or another window that holds the file, or another save replacing
// the same file.
bool ReplaceRetrying(FileSystem& files, const std::string& temp, const std::string& target)
{
    auto delay = FirstRetryDelay;
    for (int attempt = 1;; ++attempt) {
        if (files.Replace(temp, target))
            return true;
        const bool momentary = errno == EBUSY;
        if (!momentary || attempt == ReplaceAttempts)
            return false;
        std::this_thread::sleep_for(delay);
        delay *= 2;
    }
}

// Writes the text to a new file beside the target and puts it in the
// target's place. False when no such file can be made or put there; the
// target is untouched then.
bool ReplaceByRename(FileSystem& files, const std::string& path, const std::string& target, std::string_view text,
                     const FileInfo* old)
{
    std::string temp;
    const uint32_t mode = old != nullptr ? (old->permissions & 0777) : NewFileMode;
    const FileHandle fd = CreateTemp(files, target, mode, temp);
    if (fd == NoFile)
        return false;

    Descriptor file(files, fd);
    FileInfo made;
    if (files.StatOpen(fd, made))
        RemoveLeftovers(files, target, temp, made.modifiedSeconds);
    if (old != nullptr)
        files.KeepAttributes(fd, *old);
    if (!WriteAll(files, fd, text) || !files.Sync(fd) || !file.Close()) {
        files.Remove(temp);
        throw EWriteError();
    }
    if (ReplaceRetrying(files, temp, target))
        return true;
    // Held by another program all that time: no other way is safer (a
    // rewrite in place could tear beside it); this save says it failed.
    if (errno == EBUSY) {
        files.Remove(temp);
        throw EFCreateError(path);
    }
    // A replace that failed halfway (one done in two steps) took the old file
    // away: the new one is the only copy of the settings now. It goes into
    // the old one's place, and is never removed.
    FileInfo info;
    if (old != nullptr && !files.Stat(target, info) && files.Stat(temp, info)) {
        if (files.Replace(temp, target))
            return true;
        throw EFCreateError(path);
    }
    files.Remove(temp);
    return false;
}

void RestoreContent(FileSystem& files, FileHandle fd, const std::string& content)
{
    // Best effort: the old bytes go back over blocks the file already owns.
    if (WriteAll(files, fd, content))
        files.Truncate(fd, content.size());
    files.Sync(fd);
}

void RewriteInPlace(FileSystem& files, const std::string& path, const std::string& target, std::string_view text,
                    bool existed)
{
    Descriptor file(files, files.Open(target, OpenMode::ReadWriteCreate, NewFileMode));
    if (file.Get() == NoFile)
        throw EFCreateError(path);

    const auto fail = [&] {
        if (!existed) {
            file.Close();
            files.Remove(target);
        }
        throw EWriteError();
    };
    std::string old;
    if (!ReadAll(files, file.Get(), old) || !files.Reserve(file.Get(), text.size()))
        fail();
    if (!WriteAll(files, file.Get(), text) || !files.Truncate(file.Get(), text.size()) || !files.Sync(file.Get())) {
        RestoreContent(files, file.Get(), old);
        fail();
    }
    if (!file.Close())
        throw EWriteError();
}

// A device such as /dev/null, which some users link the settings to so that
// nothing is kept: written as it is, with nothing to keep or put back.
void WriteDevice(FileSystem& files, const std::string& path, const std::string& target, std::string_view text)
{
    // A named pipe that nobody reads fails at once.
    Descriptor file(files, files.Open(target, OpenMode::WriteExisting));
    if (file.Get() == NoFile)
        throw EFCreateError(path);
    if (!WriteAll(files, file.Get(), text) || !file.Close())
        throw EWriteError();
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::string& path, FileSystem& files)
{
    Descriptor file(files, files.Open(path, OpenMode::Read));
    FileInfo info;
    if (file.Get() == NoFile) {
        const int openError = errno;
        // A folder in the file's place holds no settings: as if no file were
        // there; the write that follows reports it. (Windows opens no folder
        // as a file; POSIX does, and the check below finds it.)
        if (openError == ENOENT || openError == ENOTDIR ||
            (files.Stat(path, info) && info.kind == FileInfo::Kind::Folder))
            return std::nullopt;
        throw EFOpenError(path);
    }
    if (!files.StatOpen(file.Get(), info))
        throw EFOpenError(path);
    if (info.kind == FileInfo::Kind::Folder)
        return std::nullopt;
    // Too large to be a settings file: refused before any of it is read.
    if (info.kind == FileInfo::Kind::Regular && info.size > MaxFileSize)
        throw EReadError();
    std::string text;
    if (!ReadAll(files, file.Get(), text, info.kind == FileInfo::Kind::Regular ? static_cast<size_t>(info.size) : 0))
        throw EReadError();
    return text;
}

void WriteWholeFile(const std::string& path, std::string_view text, FileSystem& files)
{
    const std::string target = files.LinkTarget(path);
    FileInfo old;
    const bool exists = files.Stat(target, old);
    if (exists && old.kind == FileInfo::Kind::Folder)
        throw EFCreateError(path);
    if (exists && old.kind == FileInfo::Kind::Other) {
        WriteDevice(files, path, target, text);
        return;
    }
    // A file the user may not write stays as it is, although the rename
    // could replace it: making it read-only is how a user freezes the
    // settings.
    if (exists && !files.FileWritable(target))
        throw EFCreateError(path);
    if (!ReplaceByRename(files, path, target, text, exists ? &old : nullptr))
        RewriteInPlace(files, path, target, text, exists);
}

}  // namespace reelwise
