# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Every source file of the project names its licence in its first lines:
#   cmake -DSOURCE_DIR=... -P CheckLicenceHeaders.cmake
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
    ${SOURCE_DIR}/*.cpp ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cmake ${SOURCE_DIR}/*.sh ${SOURCE_DIR}/CMakeLists.txt)
list(FILTER sources EXCLUDE REGEX "^(build|\\.git)/")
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
