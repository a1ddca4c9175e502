# cmake -DOBJDUMP=... -DEXE=... -P CheckWindowsIcon.cmake
# Fails unless EXE carries an icon among its resources (an icon group and its images),
# which Explorer and the taskbar show for the program.
cmake_minimum_required(VERSION 3.25)
execute_process(COMMAND "${OBJDUMP}" -p "${EXE}" OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} could not read ${EXE}")
endif()
string(FIND "${dump}" "The .rsrc Resource Directory section:" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${EXE} has no resources, so no icon")
endif()
string(SUBSTRING "${dump}" ${at} -1 resources)
# Types are the directory's first level: RT_ICON is 3, RT_GROUP_ICON 14.
foreach(type 0x000003 0x00000e)
  if(NOT resources MATCHES "\n[0-9a-f]+   Entry: ID: ${type},")
    message(FATAL_ERROR "${EXE} lacks resources of type ${type} (3: icon images, 14: icon group)")
  endif()
endforeach()
# The images under RT_ICON: one per size of the .ico.
string(REGEX MATCH "Entry: ID: 0x000003, [^\n]*\n[^\n]*IDs: ([0-9]+)" images "${resources}")
message(STATUS "${EXE}: an icon group of ${CMAKE_MATCH_1} images")
if(CMAKE_MATCH_1 LESS 4)
  message(FATAL_ERROR "${EXE}'s icon has ${CMAKE_MATCH_1} sizes, expected 16 to 256 pixels")
endif()
