// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The serial ports of Windows: CreateFileW on \\.\COMn, and ReadFile with a
// short total timeout, so that a reader thread looks up often; no
// overlapped I/O, which Wine does not complete for a COM port.
#include "sensor/SerialPort.h"
#include "sensor/PortFaultsWindows.h"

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

// Whether a failed call's error was the port's own (a framing error, an
// overrun), cleared so that the port reads on.
bool ClearedPortError(HANDLE port, DWORD error)
{
    DWORD errors = 0;
    return PortFaultOf(error, false) != SerialPort::Fault::Gone && ::ClearCommError(port, &errors, nullptr);
}

// The largest rate a Windows port is asked for; its driver may refuse less.
constexpr long LargestBaud = 4'000'000;
// How long a write waits for room before it looks whether to stop, and a
// read for bytes until a reader sets its own wait.
constexpr DWORD WriteWait = 100;  // ms
constexpr DWORD FirstReadWait = 50;  // ms

// A read takes whatever has come, at once, or waits up to `total`; a write
// gives up after a moment, so that a full port never holds the writer
// beyond a look at whether to stop.
void SetTimeouts(HANDLE handle, DWORD& current, DWORD total)
{
    if (current == total)
        return;
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = MAXDWORD;
    timeouts.ReadTotalTimeoutConstant = total;
    timeouts.WriteTotalTimeoutConstant = WriteWait;
    ::SetCommTimeouts(handle, &timeouts);
    current = total;
}

}  // namespace

// What an error of the port's calls means to the user. A USB adapter pulled
// out while it was open fails every later call with one of the errors
// below, which one depends on its driver: each is the port gone. Any other
// error of an open port is its own (a framing error, an overrun): cleared,
// and the port read on.
SerialPort::Fault PortFaultOf(unsigned long error, bool opening)
{
    if (opening) {
        switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
            return SerialPort::Fault::NotFound;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return SerialPort::Fault::Busy;
        default:
            return SerialPort::Fault::Other;
        }
    }
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_BAD_COMMAND:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_OPERATION_ABORTED:
    case ERROR_GEN_FAILURE:
    case ERROR_INVALID_HANDLE:
    case ERROR_DEVICE_REMOVED:
    case ERROR_NOT_READY:
        return SerialPort::Fault::Gone;
    default:
        return SerialPort::Fault::Other;
    }
}

bool PortTakesBaud(int64_t baud)
{
    return baud >= 1 && baud <= LargestBaud;
}

std::string PortBauds()
{
    return "any rate from 1 to " + std::to_string(LargestBaud) + " that the port's driver takes";
}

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
    if (!PortTakesBaud(baud))
        return Fail(Fault::BadBaud, std::to_string(baud) + " is not " + PortBauds());
    // Not shared: a port that another program holds is busy.
    const HANDLE handle = ::CreateFileW(DeviceName(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        const Fault fault = PortFaultOf(error, true);
        return Fail(fault, fault == Fault::Other ? Describe(error) : "");
    }
    DCB settings{};
    settings.DCBlength = sizeof settings;
    if (!::GetCommState(handle, &settings)) {
        ::CloseHandle(handle);
        return Fail(Fault::NotAPort);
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
    // A framing or overrun error (a noisy cable, a baud rate that differs)
    // must not fail every later read, which would read as an unplug.
    settings.fAbortOnError = FALSE;
    if (!::SetCommState(handle, &settings)) {
        const DWORD error = ::GetLastError();
        ::CloseHandle(handle);
        return Fail(Fault::BadBaud, std::to_string(baud) + ": " + Describe(error));
    }
    // Where the port has the modem lines: a port mapped to a pseudo-terminal has none.
    ::EscapeCommFunction(handle, SETDTR);
    ::EscapeCommFunction(handle, SETRTS);
    // What waited in the port (and its adapter) from before is old.
    ::PurgeComm(handle, PURGE_RXCLEAR | PURGE_RXABORT);
    platform_->handle = handle;
    platform_->timeout = 0;
    SetTimeouts(handle, platform_->timeout, FirstReadWait);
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
    SetTimeouts(platform_->handle, platform_->timeout, static_cast<DWORD>(std::max<int64_t>(timeout.count(), 1)));
    DWORD got = 0;
    const DWORD chunk = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    if (::ReadFile(platform_->handle, data, chunk, &got, nullptr)) {
        // Nothing came: a port whose device went away can read as empty
        // (under Wine, a terminal behind the port that hung up) but no
        // longer answers for its state.
        DWORD errors = 0;
        if (got > 0 || ::ClearCommError(platform_->handle, &errors, nullptr))
            return got;
    } else if (ClearedPortError(platform_->handle, ::GetLastError())) {
        return 0;
    }
    Close();
    Fail(Fault::Gone);
    return -1;
}

bool SerialPort::Write(std::string_view bytes, const StopRequest& stop)
{
    while (!bytes.empty() && platform_->handle != INVALID_HANDLE_VALUE) {
        if (stop && stop())
            return Fail(Fault::Stopped);
        DWORD put = 0;
        const DWORD chunk = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
        // A write that times out has written part, or nothing: the rest next.
        if (!::WriteFile(platform_->handle, bytes.data(), chunk, &put, nullptr) &&
            !ClearedPortError(platform_->handle, ::GetLastError())) {
            Close();
            return Fail(Fault::Gone);
        }
        bytes.remove_prefix(put);
    }
    return bytes.empty();
}

}  // namespace reelwise
