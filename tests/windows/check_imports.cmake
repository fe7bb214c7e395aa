# Fails unless EXE imports from KERNEL32.dll and msvcrt.dll alone, which every Windows
# has. USER32 or GDI32 would be more than a missing DLL: a console program that loads
# either is no longer told of a log-off or a shutdown through its control handler.
execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} -p ${EXE} failed")
endif()
string(REGEX MATCHALL "DLL Name: [^\n]+" lines "${dump}")
set(dlls)
foreach(line ${lines})
  string(REPLACE "DLL Name: " "" dll "${line}")
  string(TOLOWER "${dll}" dll)
  list(APPEND dlls "${dll}")
endforeach()
list(SORT dlls)
if(NOT dlls STREQUAL "kernel32.dll;msvcrt.dll")
  message(FATAL_ERROR "gamberi.exe imports ${dlls}; only kernel32.dll and msvcrt.dll may be")
endif()
message(STATUS "imports: ${dlls}")
