# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Every source file of the project names its licence in its first lines:
#   cmake -DSOURCE_DIR=... -P CheckLicenceHeaders.cmake
# The project's own folders: not the build trees, which may lie inside.
file(GLOB folders RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
list(FILTER folders EXCLUDE REGEX "^(build|\\.git)$")
set(sources "")
foreach(folder IN LISTS folders)
    if(IS_DIRECTORY ${SOURCE_DIR}/${folder})
        file(GLOB_RECURSE found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h
             ${SOURCE_DIR}/${folder}/*.cmake ${SOURCE_DIR}/${folder}/*.sh ${SOURCE_DIR}/${folder}/CMakeLists.txt)
        list(APPEND sources ${found})
    endif()
endforeach()
list(APPEND sources CMakeLists.txt)
set(missing "")
foreach(source IN LISTS sources)
    file(STRINGS ${SOURCE_DIR}/${source} head LIMIT_COUNT 3)
    if(NOT head MATCHES "SPDX-License-Identifier: GPL-3\\.0-or-later")
        list(APPEND missing ${source})
    endif()
endforeach()
list(LENGTH sources count)
if(missing)
    string(REPLACE ";" "\n  " missing "${missing}")
    message(FATAL_ERROR "No SPDX-License-Identifier in the first lines of:\n  ${missing}")
endif()
message(STATUS "${count} source files name their licence")
