// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include "runtime/ErrorText.h"

#include "runtime/Ascii.h"

namespace reelwise {

// Shapes the message and the caption of an error box; the unsigned comparison makes a message
// ending in a non-ASCII UTF-8 byte get its "." too.
std::string ErrorBoxText(std::string_view message)
{
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

std::string ApplicationTitle(std::string_view executablePath)
{
    std::string_view name = executablePath.substr(executablePath.rfind('/') + 1);  // npos + 1 == 0
    // A file name that starts with "." leaves an empty title, which the loop passes over.
    name = name.substr(0, name.find('.'));
    std::string title(name);
    for (size_t i = 1; i < title.size(); ++i)
        title[i] = LowerAscii(title[i]);
    return title;
}

}  // namespace reelwise
