# SPDX-License-Identifier: GPL-3.0-or-later
# SPDX-FileCopyrightText: 2026 The Reelwise developers
# Checks a Windows program file as a Windows user receives it:
#   cmake -DPROGRAM=reelwise.exe -DSUBSYSTEM="Windows GUI" -DNAME_SHOWN=Reelwise -DOBJDUMP=... -DWRESTOOL=...
#         -DSTRINGS=... "-DFORBIDDEN=/home/me/.cache/reelwise/qt-...;/tmp/reelwise-qt-" -P CheckProgram.cmake
# one self-contained file (it needs no DLL but Windows' own: no C++ run
# time, no thread library, no Qt beside it), the subsystem it starts in (a
# window program opens no console), its icon, manifest and version, with
# the name Task Manager shows and a copyright, and no folder of the machine
# that built it.
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${PROGRAM}: objdump cannot read it")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" imports "${dump}")
foreach(import IN LISTS imports)
    string(REPLACE "DLL Name: " "" dll "${import}")
    string(TOLOWER "${dll}" lower)
    if(lower MATCHES "^(lib|qt)")
        message(FATAL_ERROR "${PROGRAM} needs ${dll} beside it")
    endif()
endforeach()
if(NOT dump MATCHES "Subsystem[^\n]*\\(${SUBSYSTEM}\\)")
    message(FATAL_ERROR "${PROGRAM} is not a ${SUBSYSTEM} program")
endif()
execute_process(COMMAND ${WRESTOOL} -l ${PROGRAM} OUTPUT_VARIABLE resources)
foreach(type "type=group_icon" "type=version" "--type=24 ")
    string(FIND "${resources}" "${type}" at)
    if(at LESS 0)
        message(FATAL_ERROR "${PROGRAM} has no ${type} resource")
    endif()
endforeach()

# The version's texts (UTF-16): each key is followed by its value.
string(RANDOM LENGTH 12 scratch)
set(version_file ${CMAKE_CURRENT_BINARY_DIR}/version-${scratch}.bin)
execute_process(COMMAND ${WRESTOOL} -x --raw --type=version -o ${version_file} ${PROGRAM} RESULT_VARIABLE failed)
execute_process(COMMAND ${STRINGS} -el ${version_file} OUTPUT_VARIABLE version_texts)
file(REMOVE ${version_file})
string(REPLACE "\n" ";" version_texts "${version_texts}")
list(FIND version_texts "FileDescription" at)
math(EXPR value_at "${at} + 1")
list(LENGTH version_texts count)
if(at LESS 0 OR value_at GREATER_EQUAL count)
    message(FATAL_ERROR "${PROGRAM} has no file description")
endif()
list(GET version_texts ${value_at} shown)
if(NOT shown STREQUAL NAME_SHOWN)
    message(FATAL_ERROR "${PROGRAM} shows itself as '${shown}', not '${NAME_SHOWN}'")
endif()
list(FIND version_texts "LegalCopyright" at)
if(at LESS 0)
    message(FATAL_ERROR "${PROGRAM} has no copyright in its version")
endif()

# No folder of the machine that built it: Qt's, its temporary build
# folder, this build's.
execute_process(COMMAND ${STRINGS} -a ${PROGRAM} OUTPUT_VARIABLE texts)
foreach(folder IN LISTS FORBIDDEN)
    string(FIND "${texts}" "${folder}" at)
    if(at GREATER_EQUAL 0)
        string(SUBSTRING "${texts}" ${at} 120 seen)
        message(FATAL_ERROR "${PROGRAM} carries the build machine's folder ${folder}: ${seen}")
    endif()
endforeach()
message(STATUS "${PROGRAM}: self-contained, ${SUBSYSTEM}, icon, manifest, version as '${shown}', no build folder")
