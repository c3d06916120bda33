# Checks a Windows program file as a Windows user receives it:
#   cmake -DPROGRAM=reelwise.exe -DSUBSYSTEM="Windows GUI" -DOBJDUMP=... -DWRESTOOL=... -P CheckProgram.cmake
# one self-contained file (it needs no DLL but Windows' own: no C++ run
# time, no thread library, no Qt beside it), the subsystem it starts in (a
# window program opens no console), and its icon, version and manifest.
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
message(STATUS "${PROGRAM}: self-contained, ${SUBSYSTEM}, icon, version and manifest")
