// SPDX-License-Identifier: GPL-3.0-or-later
// SPDX-FileCopyrightText: 2026 The Reelwise developers
// The settings place of the running program as Qt names it: the path goes
// to the settings code as UTF-8 whatever the system's code page.
#include <gtest/gtest.h>

#include <QString>

#include <string>

#include "app/ProgramSettings.h"
#include "files/WholeFile.h"
#include "testsupport/TempFolder.h"

namespace reelwise {
namespace {

TEST(ProgramSettings, AProgramInAFolderBeyondAsciiKeepsItsFileBesideItself)
{
    const TempFolder folder;
    const QString tools = QString::fromStdString(folder.Path("")) + QStringLiteral(u"J\u00FCrgen Z\u00E4hler");
    const std::string toolsUtf8 = tools.toUtf8().toStdString();
    ASSERT_TRUE(FileSystem::Native().MakeFolders(toolsUtf8));
    WriteWholeFile(toolsUtf8 + "/reelwise.ini", "[General]\r\nEvents=7\r\n");
    const SettingsPlace place =
        ProgramSettingsPlace(tools + QStringLiteral("/reelwise.exe"), CopyKind::Portable);
    EXPECT_EQ(place.path, toolsUtf8 + "/reelwise.ini");
    EXPECT_FALSE(place.inUserConfig);
}

}  // namespace
}  // namespace reelwise
