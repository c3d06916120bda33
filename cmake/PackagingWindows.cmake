# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# The Windows packages, of the same install rules as every platform's: both
# programs, a short README for their users, the licence and the notices of
# what the programs contain from others, side by side, and no Linux file.
#   the windows build:            cpack -> reelwise-<version>-windows-x64.zip, a
#                                 portable copy: its settings beside it
#   the windows-installed build:  cpack -> reelwise-<version>-windows-x64-setup.exe,
#                                 an installer into Program Files with a
#                                 Start-menu entry and an uninstall entry; the
#                                 installed copy keeps each user's settings in
#                                 %APPDATA%\reelwise
# NSIS (Debian's nsis) rather than an MSI: its installer is one small file
# that CPack writes by itself, runs silently with /S, and is tested here
# under Wine as a user runs it.

# Text files with Windows' line ends, as Notepad and every Windows tool expect.
set(windows_text_dir ${CMAKE_BINARY_DIR}/windows-text)
configure_file(${PROJECT_SOURCE_DIR}/app/package/windows/README.txt.in ${windows_text_dir}/README.txt @ONLY
    NEWLINE_STYLE CRLF)
configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${windows_text_dir}/LICENSE.txt COPYONLY)
configure_file(${PROJECT_SOURCE_DIR}/app/package/windows/third-party-notices.txt
    ${windows_text_dir}/THIRD-PARTY-NOTICES.txt COPYONLY)
foreach(file LICENSE.txt THIRD-PARTY-NOTICES.txt)
    # COPYONLY keeps the bytes: the line ends are set afterwards.
    file(READ ${windows_text_dir}/${file} text)
    string(REPLACE "\r\n" "\n" text "${text}")
    string(REPLACE "\n" "\r\n" text "${text}")
    file(WRITE ${windows_text_dir}/${file} "${text}")
endforeach()
install(FILES ${windows_text_dir}/README.txt ${windows_text_dir}/LICENSE.txt ${windows_text_dir}/THIRD-PARTY-NOTICES.txt
    DESTINATION .)

# The values below reach NSIS as they are written here, quotes included.
set(CPACK_VERBATIM_VARIABLES TRUE)
set(CPACK_PACKAGE_NAME reelwise)
set(CPACK_PACKAGE_VENDOR "The Reelwise developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Real-time counter of a reel-to-reel tape recorder")
set(CPACK_RESOURCE_FILE_LICENSE ${windows_text_dir}/LICENSE.txt)  # the installer's licence page
set(CPACK_STRIP_FILES ON)
if(REELWISE_INSTALLED)
    set(CPACK_GENERATOR NSIS)
    set(CPACK_PACKAGE_FILE_NAME reelwise-${PROJECT_VERSION}-windows-x64-setup)
    set(CPACK_PACKAGE_INSTALL_DIRECTORY Reelwise)
    set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Reelwise)
    set(uninstall_key "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Reelwise")
    # A 64-bit installer into the 64-bit Program Files: NSIS writes 32-bit
    # ones unless told, which a 64-bit Windows without its 32-bit part
    # cannot run. The installer's own version, as Explorer shows it. The
    # vendor's key in the registry goes with the last program of it.
    string(JOIN "\n" CPACK_NSIS_DEFINES
        "Target amd64-unicode"
        "VIProductVersion ${PROJECT_VERSION}.0"
        "VIAddVersionKey /LANG=1033 ProductName \"Reelwise\""
        "VIAddVersionKey /LANG=1033 FileDescription \"Reelwise ${PROJECT_VERSION} installer\""
        "VIAddVersionKey /LANG=1033 FileVersion \"${PROJECT_VERSION}\""
        "VIAddVersionKey /LANG=1033 ProductVersion \"${PROJECT_VERSION}\""
        "VIAddVersionKey /LANG=1033 CompanyName \"The Reelwise developers\""
        "VIAddVersionKey /LANG=1033 LegalCopyright \"Copyright (C) 2026 The Reelwise developers, GPL-3.0-or-later\""
        "Function un.onUninstSuccess"
        "  DeleteRegKey /ifempty SHCTX \"Software\\The Reelwise developers\""
        "FunctionEnd")
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    set(CPACK_NSIS_PACKAGE_NAME "Reelwise")
    set(CPACK_NSIS_DISPLAY_NAME "Reelwise ${PROJECT_VERSION}")
    set(CPACK_NSIS_MUI_ICON ${REELWISE_ICO})
    set(CPACK_NSIS_MUI_UNIICON ${REELWISE_ICO})
    set(CPACK_NSIS_INSTALLED_ICON_NAME reelwise.exe)
    set(CPACK_NSIS_URL_INFO_ABOUT ${REELWISE_HOMEPAGE})
    set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
    # The Start-menu entry: the program lies in the install folder itself.
    set(CPACK_PACKAGE_EXECUTABLES reelwise Reelwise)
    set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
    # What "Apps" reads of the uninstall entry: no modify nor repair (as
    # numbers, not texts) and the size in KiB.
    string(JOIN "\n" CPACK_NSIS_EXTRA_INSTALL_COMMANDS
        "WriteRegDWORD SHCTX \"${uninstall_key}\" \"NoModify\" 1"
        "WriteRegDWORD SHCTX \"${uninstall_key}\" \"NoRepair\" 1"
        "SectionGetSize 0 $0"
        "WriteRegDWORD SHCTX \"${uninstall_key}\" \"EstimatedSize\" $0")
else()
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME reelwise-${PROJECT_VERSION}-windows-x64)
endif()
include(CPack)
