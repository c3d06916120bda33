// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#pragma once

#include <exception>
#include <string>

namespace reelwise {

// The error family the counter and the number fields raise. Every error
// carries the message that the user finally reads in the error box, so the
// texts below are part of the program's behaviour, not debugging aids.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// Integer arithmetic errors.
class EIntError : public Exception {
public:
    using Exception::Exception;
};

// An integer division whose divisor is 0: a zero tape speed or a zero roller
// diameter reaching a conversion.
class EDivByZero : public EIntError {
public:
    EDivByZero() : EIntError("Division by zero") {}
};

// Floating-point arithmetic errors.
class EMathError : public Exception {
public:
    using Exception::Exception;
};

// A non-zero value divided by 0.0.
class EZeroDivide : public EMathError {
public:
    EZeroDivide() : EMathError("Floating point division by zero") {}
};

// An operation without a meaningful result, such as 0.0 / 0.0.
class EInvalidOp : public EMathError {
public:
    EInvalidOp() : EMathError("Invalid floating point operation") {}
};

// A result beyond the largest double.
class EOverflow : public EMathError {
public:
    EOverflow() : EMathError("Floating point overflow") {}
};

// A text that is not a number.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// Errors of reading and writing files. The settings file is the only file
// the program touches.
class EStreamError : public Exception {
public:
    using Exception::Exception;
};

// A file that exists but cannot be opened for reading.
class EFOpenError : public EStreamError {
public:
    explicit EFOpenError(const std::string& path) : EStreamError("Cannot open file " + path) {}
};

// A file that can neither be created nor truncated.
class EFCreateError : public EStreamError {
public:
    explicit EFCreateError(const std::string& path) : EStreamError("Cannot create file " + path) {}
};

// A file whose content could not be read whole.
class EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
};

// A file that took less than the whole text: a full disk, an I/O error.
class EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
};

// The silent error: it ends an operation and is never shown to the user.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
};

}  // namespace reelwise
