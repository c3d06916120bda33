# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# The packages, one set of files per platform from the same install rules:
# on Linux the Debian package (`cpack -G DEB` in the package build makes
# reelwise_<version>_<arch>.deb of what the install rules put under /usr);
# on Windows a portable ZIP and an installer (PackagingWindows.cmake). The
# version is the project's, as in the programs and the metainfo.

set(REELWISE_MAINTAINER "The Reelwise developers <developers@reelwise.example>" CACHE STRING
    "The package's maintainer, with an e-mail address")
set(REELWISE_HOMEPAGE "https://reelwise.example/" CACHE STRING "The program's home page")
set(REELWISE_SCREENSHOT_URL "https://reelwise.example/reelwise-window.png" CACHE STRING
    "Where software centres fetch the screenshot (docs/reelwise-window.png)")
set(REELWISE_APP_ID "org.reelwise.Reelwise" CACHE STRING "The AppStream component id")
# The date of this version's release, for the metainfo, the man page and
# the package's changelog.
set(REELWISE_RELEASE_DATE "2026-12-15")
set(REELWISE_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 12:00:00 +0000")

if(WIN32)
    include(${CMAKE_CURRENT_LIST_DIR}/PackagingWindows.cmake)
    return()
endif()

set(package_dir ${PROJECT_SOURCE_DIR}/app/package)
configure_file(${package_dir}/reelwise.metainfo.xml.in ${CMAKE_BINARY_DIR}/package/${REELWISE_APP_ID}.metainfo.xml @ONLY)
configure_file(${package_dir}/reelwise.1.in ${CMAKE_BINARY_DIR}/package/reelwise.1 @ONLY)
configure_file(${package_dir}/reelwise-cli.1.in ${CMAKE_BINARY_DIR}/package/reelwise-cli.1 @ONLY)
configure_file(${package_dir}/changelog.in ${CMAKE_BINARY_DIR}/package/changelog @ONLY)

# Debian keeps manual pages and changelogs compressed, reproducibly (-n: no
# name or time stamp in the archive).
find_program(GZIP gzip REQUIRED)
foreach(page counter-model.md sensor-protocol.md tape.md locator.md)
    configure_file(${PROJECT_SOURCE_DIR}/docs/${page} ${CMAKE_BINARY_DIR}/package/${page} COPYONLY)
endforeach()
foreach(file reelwise.1 reelwise-cli.1 changelog counter-model.md sensor-protocol.md tape.md locator.md)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/package/${file}.gz
        COMMAND ${GZIP} -9nc ${CMAKE_BINARY_DIR}/package/${file} > ${CMAKE_BINARY_DIR}/package/${file}.gz
        DEPENDS ${CMAKE_BINARY_DIR}/package/${file} VERBATIM)
endforeach()
add_custom_target(reelwise_package_files ALL DEPENDS
    ${CMAKE_BINARY_DIR}/package/reelwise.1.gz ${CMAKE_BINARY_DIR}/package/reelwise-cli.1.gz
    ${CMAKE_BINARY_DIR}/package/changelog.gz ${CMAKE_BINARY_DIR}/package/counter-model.md.gz
    ${CMAKE_BINARY_DIR}/package/sensor-protocol.md.gz ${CMAKE_BINARY_DIR}/package/tape.md.gz
    ${CMAKE_BINARY_DIR}/package/locator.md.gz)

install(FILES ${CMAKE_BINARY_DIR}/package/${REELWISE_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${CMAKE_BINARY_DIR}/package/reelwise.1.gz ${CMAKE_BINARY_DIR}/package/reelwise-cli.1.gz
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${package_dir}/copyright ${CMAKE_BINARY_DIR}/package/changelog.gz
    ${CMAKE_BINARY_DIR}/package/counter-model.md.gz ${CMAKE_BINARY_DIR}/package/sensor-protocol.md.gz
    ${CMAKE_BINARY_DIR}/package/tape.md.gz ${CMAKE_BINARY_DIR}/package/locator.md.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/reelwise)

set(CPACK_GENERATOR DEB)
# The Raspberry Pi and other 64-bit ARM machines: the cross build's package
# is Debian's arm64 architecture; its libraries are worked out from Debian's
# arm64 packages as for the machine's own.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
endif()
set(CPACK_PACKAGE_NAME reelwise)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${REELWISE_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${REELWISE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${REELWISE_HOMEPAGE})
# The libraries from the binary itself (Debian's libqt6gui6 carries the X11
# platform plugin too), and the fonts the window is drawn in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "real-time counter of a reel-to-reel tape recorder")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Reelwise emulates the tape counter of a reel-to-reel recorder: a roller
turned by the tape gives 20 events per turn; from the count and the roller
diameter it computes the tape that has passed, from that and the tape speed
a time, and shows the time exactly as a fixed-digit hardware counter would,
wrap-around included, in four counter modes.
.
It is made for people who restore, calibrate and retrofit tape machines.
reelwise-cli answers the same from the command line, in bulk and in
reverse: test vectors for a counter's firmware, the counts where each mode
wraps, the roller diameter that a measured run implies, and the counts
that show a given time.")
include(CPack)
