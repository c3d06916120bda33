# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Language standard, warnings and sanitizers that every target of the project
# shares: link reelwise_config and nothing needs to repeat them.
add_library(reelwise_config INTERFACE)
target_compile_features(reelwise_config INTERFACE cxx_std_20)
set_target_properties(reelwise_config PROPERTIES INTERFACE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_EXTENSIONS OFF)

# Two build folders that differ in one file (the release and the package's
# build, a cross build and its installed copy) compile every other source
# once: ccache keeps each object under its flags and source, for any build
# folder of this tree (paths taken relative to it). Its depend mode reads
# the compiler's own list of headers, so that a miss costs no second run
# of the preprocessor.
option(REELWISE_CCACHE "Compile through ccache, where it is installed" OFF)
if(REELWISE_CCACHE AND NOT CMAKE_CXX_COMPILER_LAUNCHER)
    find_program(REELWISE_CCACHE_PROGRAM ccache)
    if(REELWISE_CCACHE_PROGRAM)
        set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_DEPEND=1
            ${REELWISE_CCACHE_PROGRAM})
    else()
        message(STATUS "ccache is not installed: every source is compiled in every build folder")
    endif()
endif()

if(MSVC)
    target_compile_options(reelwise_config INTERFACE /W4 /utf-8 $<$<BOOL:${REELWISE_WERROR}>:/WX>)
else()
    target_compile_options(reelwise_config INTERFACE
        -Wall -Wextra -Wpedantic -Wconversion -Wsign-conversion -Wshadow
        $<$<BOOL:${REELWISE_WERROR}>:-Werror>
        # GCC 12 warns of overlapping copies inside std::string's own
        # concatenation at -O3, where there are none (its bug 105651).
        $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict>
    )
endif()

# The hardening a Linux distribution expects of a shipped program: checked
# buffer functions and a read-only table of relocations, bound at start.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND NOT MSVC)
    target_compile_definitions(reelwise_config INTERFACE $<$<CONFIG:Release>:_FORTIFY_SOURCE=2>)
    target_link_options(reelwise_config INTERFACE $<$<CONFIG:Release>:LINKER:-z,relro,-z,now>)
endif()

if(REELWISE_SANITIZE)
    # Any report stops the test that raised it, so that CI fails on it.
    # float-cast-overflow and float-divide-by-zero are listed on their own:
    # gcc leaves the first out of "undefined", both compilers the second.
    set(REELWISE_SANITIZERS
        -fsanitize=address,undefined,float-cast-overflow,float-divide-by-zero
        -fno-sanitize-recover=all
    )
    target_compile_options(reelwise_config INTERFACE ${REELWISE_SANITIZERS} -fno-omit-frame-pointer)
    target_link_options(reelwise_config INTERFACE ${REELWISE_SANITIZERS})
endif()

if(REELWISE_FUZZ)
    # Coverage for libFuzzer in every library the fuzz targets link; the
    # targets themselves add the fuzzer's main.
    target_compile_options(reelwise_config INTERFACE -fsanitize=fuzzer-no-link)
    target_link_options(reelwise_config INTERFACE -fsanitize=fuzzer-no-link)
endif()

# What every Qt target adds: moc, and texts that reach Qt only through an
# explicit conversion that names their encoding (the program's texts are
# 8-bit or UTF-8). The Qt-free core has neither.
function(reelwise_qt_target target)
    set_target_properties(${target} PROPERTIES AUTOMOC ON)
    target_compile_definitions(${target} PRIVATE
        QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)
endfunction()

# A header-only library of the host (fast_float, CLI11) for a target. A cross
# build cannot add the host's include folder as a whole, which holds the
# host's C library: it links the library's one folder into the build tree
# and includes that. Sets <variable> to the folder to include, or to empty
# when the header is not found.
#   reelwise_host_headers(CLI11_INCLUDE_DIR CLI/CLI.hpp)
function(reelwise_host_headers variable header)
    cmake_path(GET header PARENT_PATH folder)  # the library's one folder, "CLI"
    if(NOT CMAKE_CROSSCOMPILING)
        find_path(${variable}_HOST ${header})
        set(found ${${variable}_HOST})
    else()
        find_path(${variable}_HOST ${header} PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH)
        set(found "")
        if(${variable}_HOST)
            set(found ${CMAKE_CURRENT_BINARY_DIR}/host-include)
            file(MAKE_DIRECTORY ${found})
            file(CREATE_LINK ${${variable}_HOST}/${folder} ${found}/${folder} SYMBOLIC)
        endif()
    endif()
    set(${variable} ${found} PARENT_SCOPE)
endfunction()
