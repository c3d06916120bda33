// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "runtime/AnswerStatus.h"

#include <cerrno>
#include <cstring>

namespace reelwise {

namespace {
constexpr int NotWrittenStatus = 1;
}

int AnswerNotWrittenStatus(int error, std::ostream& err, std::string_view program)
{
#ifdef EPIPE
    if (error == EPIPE)
        return NotWrittenStatus;
#endif
    err << program << ": cannot write the answer: " << (error != 0 ? std::strerror(error) : "the output refused it")
        << "\n";
    err.flush();
    return NotWrittenStatus;
}

int AnswerStatus(std::ostream& out, std::ostream& err, std::string_view program)
{
    // A stream that failed earlier keeps the errno of that failure.
    if (out.flush())
        return 0;
    return AnswerNotWrittenStatus(errno, err, program);
}

}  // namespace reelwise
