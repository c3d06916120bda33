// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The file system of Windows, through its own API: paths as UTF-16, a
// replacement that is one step on the disk, flushes that reach it.
#include "files/FileSystem.h"

#include "files/ErrnoWindows.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <aclapi.h>

#include <atomic>
#include <cerrno>
#include <cwchar>
#include <filesystem>
#include <limits>
#include <string>

namespace reelwise {
namespace {


template <typename Result>
Result Failed(Result result)
{
    SetErrnoFromWindowsError(::GetLastError());
    return result;
}

// Paths reach the program as UTF-8.
std::wstring Wide(const std::string& path)
{
    if (path.empty() || path.size() > static_cast<size_t>(std::numeric_limits<int>::max()))
        return {};
    const int size = static_cast<int>(path.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, path.data(), size, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, path.data(), size, wide.data(), length);
    return wide;
}

HANDLE HandleOf(FileHandle file)
{
    return reinterpret_cast<HANDLE>(file);
}

OVERLAPPED At(uint64_t offset)
{
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

// A short count per call, as a POSIX read or write may give.
DWORD ChunkOf(size_t size)
{
    constexpr size_t Largest = size_t{1} << 30;
    return static_cast<DWORD>(size < Largest ? size : Largest);
}

// A file time (100 ns steps since 1601) in seconds since 1970.
int64_t SecondsOf(FILETIME time)
{
    constexpr int64_t StepsPerSecond = 10'000'000;
    constexpr int64_t StepsFrom1601To1970 = 116'444'736'000'000'000;
    const auto steps = static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
    return (steps - StepsFrom1601To1970) / StepsPerSecond;
}

void Describe(DWORD attributes, uint64_t size, FILETIME modified, FileInfo& info)
{
    info.kind = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileInfo::Kind::Folder : FileInfo::Kind::Regular;
    info.size = size;
    // Read-only is the one permission a Windows file carries by itself.
    info.permissions = (attributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444 : 0666;
    info.owner = info.group = 0;
    info.attributes = attributes;
    info.modifiedSeconds = SecondsOf(modified);
}

std::string Utf8(const wchar_t* wide)
{
    const int wideLength = static_cast<int>(std::wcslen(wide));
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, wideLength, text.data(), length, nullptr, nullptr);
    return text;
}

// Gives `to` the access rights of `from`, through handles that share
// everything, so that nothing else waits on them. Best effort: where they
// cannot be set, the file keeps the folder's.
void CopyAccessRights(const std::wstring& from, const std::wstring& to)
{
    constexpr DWORD ShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    const HANDLE source = ::CreateFileW(from.c_str(), READ_CONTROL, ShareAll, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (source == INVALID_HANDLE_VALUE)
        return;
    PACL rights = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(source, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &rights, nullptr,
                          &descriptor) == ERROR_SUCCESS) {
        const HANDLE target = ::CreateFileW(to.c_str(), WRITE_DAC, ShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
        if (target != INVALID_HANDLE_VALUE) {
            ::SetSecurityInfo(target, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, rights, nullptr);
            ::CloseHandle(target);
        }
        ::LocalFree(descriptor);
    }
    ::CloseHandle(source);
}

}  // namespace

bool FileSystem::FolderWritable(const std::string& folder)
{
    // Windows answers only by trying: a file that goes again as it closes.
    // Its name is this start's own (process and a count), so that two
    // starts at once never take each other's probe for a refusal.
    static std::atomic<unsigned> probes{0};
    constexpr int Attempts = 100;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const std::wstring probe = Wide(folder + "\\.reelwise-probe-" + std::to_string(::GetCurrentProcessId()) + "-" +
                                        std::to_string(probes++) + ".tmp");
        const HANDLE file = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            ::CloseHandle(file);
            return true;
        }
        if (::GetLastError() != ERROR_FILE_EXISTS)
            return Failed(false);
    }
    return Failed(false);
}

bool FileSystem::FileWritable(const std::string& path)
{
    // Opened for writing and closed at once: the read-only attribute and
    // the access rights both answer. Others may hold it open meanwhile.
    const HANDLE file = ::CreateFileW(Wide(path).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr);  // a folder opens too
    if (file == INVALID_HANDLE_VALUE) {
        // Held by another program right now (a virus scanner): writable all
        // the same, once it lets go.
        if (::GetLastError() == ERROR_SHARING_VIOLATION)
            return true;
        return Failed(false);
    }
    ::CloseHandle(file);
    return true;
}

bool FileSystem::MakeFolders(const std::string& folder)
{
    // Paths are UTF-8 on every platform. A new folder takes the access
    // rights of the folder above it, which in %APPDATA% are the user's own.
    const std::filesystem::path path(
        std::u8string(reinterpret_cast<const char8_t*>(folder.data()), folder.size()));
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error && std::filesystem::is_directory(path, error);
}

size_t FileNameStart(std::string_view path)
{
    return path.find_last_of("/\\") + 1;  // npos + 1 == 0
}

FileHandle FileSystem::Open(const std::string& path, OpenMode mode, uint32_t permissions)
{
    DWORD access = GENERIC_READ;
    DWORD disposition = OPEN_EXISTING;
    switch (mode) {
    case OpenMode::Read:
    case OpenMode::ReadInOrder:
        break;
    case OpenMode::WriteExisting:
        access = GENERIC_WRITE;
        break;
    case OpenMode::CreateNew:
        access = GENERIC_WRITE;
        disposition = CREATE_NEW;
        break;
    case OpenMode::ReadWriteCreate:
        access = GENERIC_READ | GENERIC_WRITE;
        disposition = OPEN_ALWAYS;
        break;
    }
    // A new file without write permission is made read-only.
    const DWORD attributes = (permissions & 0222) == 0 ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
    // Others may read, write and even rename the file meanwhile, as on the
    // other platforms.
    const HANDLE file =
        ::CreateFileW(Wide(path).c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      disposition, attributes, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Failed(NoFile);
    return reinterpret_cast<FileHandle>(file);
}

bool FileSystem::Close(FileHandle file)
{
    return ::CloseHandle(HandleOf(file)) != 0 || Failed(false);
}

int64_t FileSystem::ReadAt(FileHandle file, void* data, size_t size, uint64_t offset)
{
    OVERLAPPED position = At(offset);
    DWORD got = 0;
    if (!::ReadFile(HandleOf(file), data, ChunkOf(size), &got, &position)) {
        if (::GetLastError() == ERROR_HANDLE_EOF)
            return 0;
        return Failed(int64_t{-1});
    }
    return got;
}

int64_t FileSystem::WriteAt(FileHandle file, const void* data, size_t size, uint64_t offset)
{
    OVERLAPPED position = At(offset);
    DWORD put = 0;
    if (!::WriteFile(HandleOf(file), data, ChunkOf(size), &put, &position))
        return Failed(int64_t{-1});
    return put;
}

int64_t FileSystem::Read(FileHandle file, void* data, size_t size)
{
    DWORD got = 0;
    if (!::ReadFile(HandleOf(file), data, ChunkOf(size), &got, nullptr)) {
        // The writer of a pipe is gone: its end.
        if (::GetLastError() == ERROR_BROKEN_PIPE || ::GetLastError() == ERROR_HANDLE_EOF)
            return 0;
        return Failed(int64_t{-1});
    }
    return got;
}

bool FileSystem::WaitReadable(FileHandle file, int milliseconds)
{
    const HANDLE handle = HandleOf(file);
    switch (::GetFileType(handle)) {
    case FILE_TYPE_PIPE: {
        // A pipe says what it holds, not when it will: looked at every 10 ms.
        const ULONGLONG until = ::GetTickCount64() + static_cast<ULONGLONG>(milliseconds);
        for (;;) {
            DWORD waiting = 0;
            if (!::PeekNamedPipe(handle, nullptr, 0, nullptr, &waiting, nullptr) || waiting > 0)
                return true;  // bytes, or the writer gone: the read says which
            if (::GetTickCount64() >= until)
                return false;
            ::Sleep(10);
        }
    }
    case FILE_TYPE_CHAR:
        return ::WaitForSingleObject(handle, static_cast<DWORD>(milliseconds)) == WAIT_OBJECT_0;
    default:
        return true;
    }
}

FileHandle FileSystem::StandardInput()
{
    return reinterpret_cast<FileHandle>(::GetStdHandle(STD_INPUT_HANDLE));
}

bool FileSystem::Sync(FileHandle file)
{
    return ::FlushFileBuffers(HandleOf(file)) != 0 || Failed(false);
}

bool FileSystem::Truncate(FileHandle file, uint64_t size)
{
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(size);
    return ::SetFileInformationByHandle(HandleOf(file), FileEndOfFileInfo, &end, sizeof end) != 0 || Failed(false);
}

bool FileSystem::Reserve(FileHandle, uint64_t)
{
    return true;  // Windows reserves as it writes; nothing to ask for
}

bool FileSystem::Stat(const std::string& path, FileInfo& info)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(Wide(path).c_str(), GetFileExInfoStandard, &data))
        return Failed(false);
    Describe(data.dwFileAttributes, (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow, data.ftLastWriteTime,
             info);
    return true;
}

bool FileSystem::StatOpen(FileHandle file, FileInfo& info)
{
    if (::GetFileType(HandleOf(file)) != FILE_TYPE_DISK) {
        info = {FileInfo::Kind::Other, 0, 0666, 0, 0, 0, 0};
        return true;
    }
    BY_HANDLE_FILE_INFORMATION data{};
    if (!::GetFileInformationByHandle(HandleOf(file), &data))
        return Failed(false);
    Describe(data.dwFileAttributes, (uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow, data.ftLastWriteTime,
             info);
    return true;
}

void FileSystem::KeepAttributes(FileHandle file, const FileInfo& old)
{
    // The attributes a user sets (a hidden settings file stays hidden); the
    // access rights go with the replacement (Replace). A read-only old file
    // is never replaced. Best effort.
    constexpr DWORD Kept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    FILE_BASIC_INFO basic{};  // times of 0 stay as they are
    basic.FileAttributes = old.attributes & Kept;
    if (basic.FileAttributes == 0)
        basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    ::SetFileInformationByHandle(HandleOf(file), FileBasicInfo, &basic, sizeof basic);
}

bool FileSystem::Replace(const std::string& from, const std::string& to)
{
    // The caller flushed the new file before and gave it the old one's
    // attributes (hidden, say); the old file's access rights go to it here.
    // Then one rename puts it in the old one's place: MoveFileExW replacing
    // an existing file, which NTFS (and Wine, by rename) does in one step,
    // so that a reader, or another save at the same moment, finds the old
    // file or the new one and never neither. (ReplaceFileW keeps the rights
    // by itself but is no single step: it moves the old file away first,
    // and under Wine saves at once left no file for a moment, and files of
    // its own beside.) No call flushes a folder's entry by itself
    // (MOVEFILE_WRITE_THROUGH only waits for a copy across volumes).
    const std::wstring target = Wide(to);
    const std::wstring source = Wide(from);
    CopyAccessRights(target, source);
    if (::MoveFileExW(source.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    const DWORD error = ::GetLastError();
    // Windows refuses to replace a file that any program has open, even
    // one that lets others delete it: held for a moment, not forbidden.
    const DWORD old = ::GetFileAttributesW(target.c_str());
    if (error == ERROR_ACCESS_DENIED && old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_READONLY) == 0) {
        errno = EBUSY;
        return false;
    }
    SetErrnoFromWindowsError(error);
    return false;
}

bool FileSystem::Remove(const std::string& path)
{
    return ::DeleteFileW(Wide(path).c_str()) != 0 || Failed(false);
}

bool FileSystem::ListFolder(const std::string& folder, std::vector<std::string>& names)
{
    names.clear();
    WIN32_FIND_DATAW found{};
    const HANDLE listing = ::FindFirstFileW(Wide(folder + "\\*").c_str(), &found);
    if (listing == INVALID_HANDLE_VALUE)
        return Failed(false);
    do {
        const std::string name = Utf8(found.cFileName);
        if (name != "." && name != "..")
            names.push_back(name);
    } while (::FindNextFileW(listing, &found));
    const DWORD error = ::GetLastError();
    ::FindClose(listing);
    if (error != ERROR_NO_MORE_FILES) {
        SetErrnoFromWindowsError(error);
        return false;
    }
    return true;
}

std::string FileSystem::LinkTarget(const std::string& path)
{
    // The move replaces a link itself; links are rare on Windows, and a
    // settings file is not kept behind one there.
    return path;
}

}  // namespace reelwise
