// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "sensor/VirtualPort.h"

namespace reelwise {

// Windows has no pseudo-terminals: a virtual port pair (com0com) serves,
// written with --to.
struct VirtualPort::Platform {};

VirtualPort::VirtualPort() : platform_(std::make_unique<Platform>()) {}

VirtualPort::~VirtualPort() = default;

bool VirtualPort::Open(const std::string&)
{
    reason_ = "Windows has no pseudo-terminals: write to one port of a virtual port pair with --to COMn";
    return false;
}

bool VirtualPort::Write(std::string_view, const StopRequest&)
{
    return false;
}

int64_t VirtualPort::Read(char*, size_t, std::chrono::milliseconds)
{
    return -1;
}

bool VirtualPort::Drain(std::chrono::milliseconds, const StopRequest&)
{
    return false;
}

void VirtualPort::Close() {}

}  // namespace reelwise
