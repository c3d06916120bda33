// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
#include <gtest/gtest.h>

#include "runtime/ErrorText.h"

namespace reelwise {
namespace {

// Table tests for the two string functions behind an error box: one finishes the message, the
// other makes the caption from a program path. The message rows turn on the last character alone,
// and a full stop itself or an empty message gains nothing.
TEST(ErrorBoxText, AddsAFullStopAfterCharactersThatSortAfterIt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Division by zero", "Division by zero."},
        {"Cannot create file /a/r.ini", "Cannot create file /a/r.ini."},
        {"Floating point overflow", "Floating point overflow."},
        {"ends in a digit 7", "ends in a digit 7."},  // '7' sorts after '.'
        {"/", "/."},
        {"Stream write error.", "Stream write error."},
        {"Done!", "Done!"},
        {"(see above)", "(see above)"},
        {"a-", "a-"},  // '-' sorts before '.'
        {"", ""},
        {"caf\xC3\xA9", "caf\xC3\xA9."},  // 8-bit characters sort after '.'
    };
    for (const auto& [message, text] : cases)
        EXPECT_EQ(ErrorBoxText(message), text) << message;
}

TEST(ApplicationTitle, FileNameUpToTheFirstDotWithTheRestInLowerCase)
{
    // In "/a.b/ReelWise.v2.exe" the folder goes first, so its dot does not count.
    // "ReelWise.v2.exe" is then cut to "ReelWise", and lowering all but the first letter gives
    // "Reelwise". That first letter keeps its case, so "reelwise" stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"/opt/bin/reelwise", "reelwise"},
        {"/opt/bin/Reelwise", "Reelwise"},
        {"C/TOOL.EXE", "Tool"},
        {"/a.b/ReelWise.v2.exe", "Reelwise"},
        {"reelwise", "reelwise"},
        {"", ""},
    };
    for (const auto& [path, title] : cases)
        EXPECT_EQ(ApplicationTitle(path), title) << path;
}

}  // namespace
}  // namespace reelwise
