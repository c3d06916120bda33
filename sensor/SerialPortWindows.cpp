// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The serial ports of Windows: CreateFileW on \\.\COMn, and ReadFile with a
// short total timeout, so that a reader thread looks up often; no
// overlapped I/O, which Wine does not complete for a COM port.
#include "sensor/SerialPort.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <string>

namespace reelwise {
namespace {

std::wstring Wide(const std::string& text)
{
    if (text.empty())
        return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

std::string Utf8(const wchar_t* wide, size_t size)
{
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, static_cast<int>(size), text.data(), length, nullptr, nullptr);
    return text;
}

std::string Describe(DWORD error)
{
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string reason = length > 0 ? Utf8(text, length) : "error " + std::to_string(error);
    ::LocalFree(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' || reason.back() == '.'))
        reason.pop_back();
    return reason;
}

// COM10 and above open only by their device name; every COM port does.
std::wstring DeviceName(const std::string& name)
{
    if (name.rfind("\\\\.\\", 0) == 0)
        return Wide(name);
    return L"\\\\.\\" + Wide(name);
}

}  // namespace

struct SerialPort::Platform {
    HANDLE handle = INVALID_HANDLE_VALUE;
    DWORD timeout = 0;  // ms, the total timeout of the reads as set
};

SerialPort::SerialPort() : platform_(std::make_unique<Platform>()) {}

SerialPort::~SerialPort()
{
    Close();
}

std::vector<SerialPort::Listed> SerialPort::List()
{
    // Windows keeps the ports it has in the registry: device, COM name.
    std::vector<Listed> ports;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return ports;
    for (DWORD index = 0;; ++index) {
        wchar_t device[256];
        wchar_t port[64];
        DWORD deviceLength = 256, portBytes = sizeof port, type = 0;
        const LONG result = ::RegEnumValueW(key, index, device, &deviceLength, nullptr, &type,
                                            reinterpret_cast<BYTE*>(port), &portBytes);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const size_t portLength = std::min<size_t>(portBytes / sizeof(wchar_t), 63);
        port[portLength] = L'\0';
        ports.push_back({Utf8(port, std::wcslen(port)), Utf8(device, deviceLength)});
    }
    ::RegCloseKey(key);
    std::sort(ports.begin(), ports.end(), [](const Listed& a, const Listed& b) {
        return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;  // COM2 before COM10
    });
    return ports;
}

bool SerialPort::Open(const std::string& name, int baud)
{
    Close();
    fault_ = Fault::None;
    reason_.clear();
    if (baud <= 0)
        return Fail(Fault::BadBaud, std::to_string(baud) + " baud is no rate");
    // Not shared: a port that another program holds is busy.
    const HANDLE handle = ::CreateFileW(DeviceName(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return Fail(Fault::NotFound, "no such port (is the board plugged in?)");
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION)
            return Fail(Fault::Busy, "the port is in use by another program");
        return Fail(Fault::Other, Describe(error));
    }
    DCB settings{};
    settings.DCBlength = sizeof settings;
    if (!::GetCommState(handle, &settings)) {
        ::CloseHandle(handle);
        return Fail(Fault::NotAPort, "not a serial port");
    }
    settings.BaudRate = static_cast<DWORD>(baud);
    settings.ByteSize = 8;
    settings.Parity = NOPARITY;
    settings.StopBits = ONESTOPBIT;
    settings.fBinary = TRUE;
    settings.fParity = FALSE;
    settings.fOutxCtsFlow = FALSE;
    settings.fOutxDsrFlow = FALSE;
    settings.fDtrControl = DTR_CONTROL_ENABLE;
    settings.fRtsControl = RTS_CONTROL_ENABLE;
    settings.fOutX = FALSE;
    settings.fInX = FALSE;
    if (!::SetCommState(handle, &settings)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        return Fail(Fault::BadBaud, std::to_string(baud) + " baud: " + Describe(error));
    }
    // Where the port has the modem lines: a port mapped to a pseudo-terminal has none.
    ::EscapeCommFunction(handle, SETDTR);
    ::EscapeCommFunction(handle, SETRTS);
    platform_->handle = handle;
    platform_->timeout = 0;
    return true;
}

void SerialPort::Close()
{
    if (platform_->handle != INVALID_HANDLE_VALUE)
        ::CloseHandle(platform_->handle);
    platform_->handle = INVALID_HANDLE_VALUE;
}

bool SerialPort::IsOpen() const
{
    return platform_->handle != INVALID_HANDLE_VALUE;
}

int64_t SerialPort::Read(char* data, size_t size, std::chrono::milliseconds timeout)
{
    if (platform_->handle == INVALID_HANDLE_VALUE)
        return -1;
    const auto total = static_cast<DWORD>(std::max<int64_t>(timeout.count(), 1));
    if (platform_->timeout != total) {
        // Whatever has come, at once; else wait up to the total.
        COMMTIMEOUTS timeouts{};
        timeouts.ReadIntervalTimeout = MAXDWORD;
        timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
        timeouts.ReadTotalTimeoutConstant = total;
        timeouts.WriteTotalTimeoutConstant = 5000;
        ::SetCommTimeouts(platform_->handle, &timeouts);
        platform_->timeout = total;
    }
    DWORD got = 0;
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (::ReadFile(platform_->handle, data, chunk, &got, nullptr))
        return got;
    // The device went away (unplugged), or the port failed.
    Close();
    Fail(Fault::Gone, "the port went away (unplugged?)");
    return -1;
}

bool SerialPort::Write(std::string_view bytes)
{
    while (!bytes.empty() && platform_->handle != INVALID_HANDLE_VALUE) {
        DWORD put = 0;
        const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        if (!::WriteFile(platform_->handle, bytes.data(), chunk, &put, nullptr)) {
            Close();
            return Fail(Fault::Gone, "the port went away (unplugged?)");
        }
        bytes.remove_prefix(put);
    }
    return bytes.empty();
}

}  // namespace reelwise
