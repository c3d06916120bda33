// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The console of Windows: lines ended CR LF, and a console's text written
// as UTF-16, where the C run time would turn LF into CR LF behind the
// program's back (CR CR LF after a CSV row) and show UTF-8 in the
// console's code page (mojibake).
#include "files/Console.h"

#include "files/ErrnoWindows.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <iostream>
#include <string>

namespace reelwise {
namespace {

class WindowsConsoleBuffer : public std::streambuf {
public:
    explicit WindowsConsoleBuffer(HANDLE stream) : stream_(stream)
    {
        DWORD mode = 0;
        console_ = ::GetConsoleMode(stream, &mode) != 0;
    }
    WindowsConsoleBuffer(const WindowsConsoleBuffer&) = delete;
    WindowsConsoleBuffer& operator=(const WindowsConsoleBuffer&) = delete;
    ~WindowsConsoleBuffer() override { sync(); }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return sync() == 0 ? traits_type::not_eof(c) : traits_type::eof();
        Put(traits_type::to_char_type(c));
        return pending_.size() >= FlushSize && sync() != 0 ? traits_type::eof() : c;
    }

    std::streamsize xsputn(const char* data, std::streamsize size) override
    {
        for (std::streamsize i = 0; i < size; ++i)
            Put(data[i]);
        if (pending_.size() >= FlushSize && sync() != 0)
            return 0;
        return size;
    }

    int sync() override
    {
        if (pending_.empty())
            return 0;
        if (console_)
            return WriteConsoleText() ? 0 : -1;  // keeps a letter cut at the end for the next write
        const bool written = WriteBytes(pending_.data(), pending_.size());
        pending_.clear();
        return written ? 0 : -1;
    }

private:
    static constexpr size_t FlushSize = 64 * 1024;

    // One rule for every line: CR LF.
    void Put(char c)
    {
        if (c == '\n' && !lastWasCr_)
            pending_ += '\r';
        pending_ += c;
        lastWasCr_ = c == '\r';
    }

    bool WriteBytes(const char* data, size_t size)
    {
        while (size > 0) {
            DWORD put = 0;
            const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
            if (!::WriteFile(stream_, data, chunk, &put, nullptr))
                return Failed();
            data += put;
            size -= put;
        }
        return true;
    }

    // The text as the console takes it; a character whose bytes are not
    // all here yet waits for the next write.
    bool WriteConsoleText()
    {
        size_t whole = pending_.size();
        for (size_t back = 1; back <= 3 && back <= pending_.size(); ++back) {
            const auto byte = static_cast<unsigned char>(pending_[pending_.size() - back]);
            if ((byte & 0xC0) == 0x80)
                continue;  // a continuation byte
            const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
            if (length > back)
                whole = pending_.size() - back;
            break;
        }
        const std::string rest = pending_.substr(whole);
        const int size = static_cast<int>(whole);
        const int length = ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(), size, nullptr, 0);
        std::wstring text(static_cast<size_t>(length), L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, pending_.data(), size, text.data(), length);
        for (size_t done = 0; done < text.size();) {
            DWORD put = 0;
            if (!::WriteConsoleW(stream_, text.data() + done, static_cast<DWORD>(text.size() - done), &put, nullptr))
                return Failed();
            done += put;
        }
        pending_ = rest;
        return true;
    }

    static bool Failed()
    {
        SetErrnoFromWindowsError(::GetLastError());  // EPIPE for a reader gone: ends quietly
        return false;
    }

    HANDLE stream_;
    bool console_ = false;
    bool lastWasCr_ = false;
    std::string pending_;
};

}  // namespace

std::unique_ptr<std::streambuf> ConsoleBuffer(FileHandle stream)
{
    return std::make_unique<WindowsConsoleBuffer>(reinterpret_cast<HANDLE>(stream));
}

void PrepareStandardStreams()
{
    // Never destroyed: the streams are flushed at the program's very end,
    // after every static of this file would be gone.
    static std::streambuf* const output =
        ConsoleBuffer(reinterpret_cast<FileHandle>(::GetStdHandle(STD_OUTPUT_HANDLE))).release();
    static std::streambuf* const error =
        ConsoleBuffer(reinterpret_cast<FileHandle>(::GetStdHandle(STD_ERROR_HANDLE))).release();
    std::cout.rdbuf(output);
    std::cerr.rdbuf(error);
}

}  // namespace reelwise
