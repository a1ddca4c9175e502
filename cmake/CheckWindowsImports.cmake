# cmake -DOBJDUMP=... -DEXE=... -P CheckWindowsImports.cmake
# Fails unless EXE is a GUI program that imports only DLLs every Windows installation
# has, so that it runs from wherever it is copied, with nothing beside it.
cmake_minimum_required(VERSION 3.25)
set(system_dlls
  advapi32 comctl32 comdlg32 gdi32 imm32 kernel32 msvcrt ole32 oleaut32 setupapi shell32
  user32 uxtheme version winmm)
execute_process(COMMAND "${OBJDUMP}" -p "${EXE}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} could not read ${EXE}")
endif()
# A GUI program: Windows opens no console window beside it.
if(NOT dump MATCHES "Subsystem[ \t]+0+2[ \t]+\\(Windows GUI\\)")
  message(FATAL_ERROR "${EXE} is not a Windows GUI program: a console window would open with it")
endif()
string(REGEX MATCHALL "DLL Name: [^\r\n]+" imports "${dump}")
if(NOT imports)
  message(FATAL_ERROR "${EXE} lists no imported DLL: not a Windows executable?")
endif()
foreach(entry IN LISTS imports)
  string(REGEX REPLACE "DLL Name: (.+)\\.[dD][lL][lL]$" "\\1" name "${entry}")
  string(TOLOWER "${name}" name)
  if(NOT name IN_LIST system_dlls)
    message(FATAL_ERROR "${EXE} needs ${name}.dll, which Windows does not provide")
  endif()
  message(STATUS "imports ${name}.dll")
endforeach()
