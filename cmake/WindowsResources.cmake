# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# What a Windows user expects inside a program file: the reel icon in the
# sizes Windows asks for, a version that Explorer shows, and a manifest.
# The icon is drawn from app/icons/reelwise.svg when the program is built.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)  # Debian: librsvg2-bin
find_program(ICOTOOL icotool REQUIRED)            # Debian: icoutils

set(icon_dir ${CMAKE_BINARY_DIR}/windows-icon)
set(REELWISE_ICO ${icon_dir}/reelwise.ico)
set(icon_svg ${PROJECT_SOURCE_DIR}/app/icons/reelwise.svg)
# The small sizes have a drawing of their own (a darker rim, fewer holes).
set(small_icon_svg ${PROJECT_SOURCE_DIR}/app/icons/reelwise-small.svg)
set(icon_pngs "")
set(icon_arguments "")
# The sizes of Explorer's views and of the taskbar at 100 to 200 % scale;
# the largest is kept as PNG, as Windows does.
foreach(size 16 20 24 32 40 48 64 256)
    list(APPEND icon_pngs ${icon_dir}/reelwise-${size}.png)
    if(size EQUAL 256)
        list(APPEND icon_arguments --raw=${icon_dir}/reelwise-${size}.png)
    else()
        list(APPEND icon_arguments ${icon_dir}/reelwise-${size}.png)
    endif()
    set(svg ${icon_svg})
    if(size LESS_EQUAL 24)
        set(svg ${small_icon_svg})
    endif()
    add_custom_command(OUTPUT ${icon_dir}/reelwise-${size}.png
        COMMAND ${CMAKE_COMMAND} -E make_directory ${icon_dir}
        COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} ${svg} -o ${icon_dir}/reelwise-${size}.png
        DEPENDS ${svg} VERBATIM)
endforeach()
add_custom_command(OUTPUT ${REELWISE_ICO}
    COMMAND ${ICOTOOL} -c -o ${REELWISE_ICO} ${icon_arguments}
    DEPENDS ${icon_pngs} VERBATIM)
add_custom_target(reelwise_windows_icon DEPENDS ${REELWISE_ICO})

# Gives a program target its icon, version resource and manifest. The
# name shown is what Task Manager and "Open with" list (the file
# description); the description is the longer word of Explorer's details.
#   reelwise_windows_resources(reelwise-cli "Reelwise command line" "Reelwise's counter from the command line")
function(reelwise_windows_resources target name_shown description)
    set(name ${target})
    set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/program.manifest.in ${manifest} @ONLY)
    configure_file(${PROJECT_SOURCE_DIR}/cmake/windows/resources.rc.in ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    set_source_files_properties(${CMAKE_CURRENT_BINARY_DIR}/${target}.rc PROPERTIES
        OBJECT_DEPENDS "${REELWISE_ICO};${manifest}")
    add_dependencies(${target} reelwise_windows_icon)
endfunction()

# A test that the program file is what a Windows user expects (CheckProgram.cmake).
function(reelwise_check_windows_program target subsystem name_shown)
    if(NOT REELWISE_BUILD_TESTS)
        return()
    endif()
    find_program(WRESTOOL wrestool REQUIRED)  # Debian: icoutils
    string(REGEX REPLACE "g\\+\\+(-posix)?$" "objdump" objdump "${CMAKE_CXX_COMPILER}")
    string(REGEX REPLACE "g\\+\\+(-posix)?$" "strings" strings "${CMAKE_CXX_COMPILER}")
    # The folders of this machine that no program may carry.
    set(forbidden ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR} /tmp/reelwise-qt-)
    if(QT6_INSTALL_PREFIX)
        list(APPEND forbidden ${QT6_INSTALL_PREFIX})
    endif()
    add_test(NAME ${target}_is_a_windows_program
        COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${target}> "-DSUBSYSTEM=${subsystem}" "-DNAME_SHOWN=${name_shown}"
                -DOBJDUMP=${objdump} -DWRESTOOL=${WRESTOOL} -DSTRINGS=${strings} "-DFORBIDDEN=${forbidden}"
                -P ${PROJECT_SOURCE_DIR}/cmake/windows/CheckProgram.cmake)
    set_tests_properties(${target}_is_a_windows_program PROPERTIES TIMEOUT 60)
endfunction()
