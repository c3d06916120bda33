# The Windows packages, of the same install rules as every platform's: both
# programs, the README and the licence, side by side, and no Linux file.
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
install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION .)
install(FILES ${PROJECT_SOURCE_DIR}/app/package/copyright DESTINATION . RENAME LICENSE.txt)

set(CPACK_PACKAGE_NAME reelwise)
set(CPACK_PACKAGE_VENDOR "The Reelwise developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Real-time counter of a reel-to-reel tape recorder")
set(CPACK_STRIP_FILES ON)
if(REELWISE_INSTALLED)
    set(CPACK_GENERATOR NSIS)
    set(CPACK_PACKAGE_FILE_NAME reelwise-${PROJECT_VERSION}-windows-x64-setup)
    set(CPACK_PACKAGE_INSTALL_DIRECTORY Reelwise)
    set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Reelwise)
    # A 64-bit installer into the 64-bit Program Files: NSIS writes 32-bit
    # ones unless told, which a 64-bit Windows without its 32-bit part
    # cannot run.
    set(CPACK_NSIS_DEFINES "Target amd64-unicode")
    set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
    set(CPACK_NSIS_PACKAGE_NAME "Reelwise")
    set(CPACK_NSIS_DISPLAY_NAME "Reelwise ${PROJECT_VERSION}")
    set(CPACK_NSIS_MUI_ICON ${REELWISE_ICO})
    set(CPACK_NSIS_MUI_UNIICON ${REELWISE_ICO})
    set(CPACK_NSIS_INSTALLED_ICON_NAME reelwise.exe)
    set(CPACK_NSIS_URL_INFO_ABOUT ${REELWISE_HOMEPAGE})
    set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
    set(CPACK_PACKAGE_EXECUTABLES reelwise Reelwise)  # the Start-menu entry
else()
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME reelwise-${PROJECT_VERSION}-windows-x64)
endif()
include(CPack)
