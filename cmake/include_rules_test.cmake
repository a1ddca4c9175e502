# include_rules.cmake against small trees: a tree that keeps the layers passes, and each
# tree with one include against them fails, naming that include.
# Run as: cmake -DWORK_DIR=<scratch folder> -DRULES=<include_rules.cmake> -P include_rules_test.cmake
cmake_minimum_required(VERSION 3.25)

# The layers in a few lines: the core, the face, the contract, a host, the program, its
# icon and an entry point.
set(sound_tree
  "screen/core/palette.hpp|#pragma once"
  "screen/core/key_queue.hpp|#include <atomic>"
  "screen/screen.hpp|#include \"core/palette.hpp\""
  "screen/host.hpp|#include \"core/key_queue.hpp\"\n#include \"screen.hpp\""
  "screen/native/process_end.hpp|#pragma once"
  "screen/sdl/sdl_window.hpp|#include \"host.hpp\""
  "screen/sdl/sdl_window.cpp|#include \"sdl_window.hpp\"\n#include \"native/process_end.hpp\""
  "screen/wayland/wayland_window.cpp|#include \"native/process_end.hpp\"\n#include \"xdg-shell-client-protocol.h\""
  "program/frame.hpp|#include \"screen.hpp\""
  "icon/icon.hpp|#include \"core/palette.hpp\""
  "app/main.cpp|#include \"frame.hpp\"\n#include \"icon.hpp\"\n#include \"sdl/sdl_window.hpp\"\n#include \"version.hpp\"\n#include \"program_identity.hpp\"")

# name|file|its text|what the failure names
set(cases
  "sound tree passes"
  "core including the contract|screen/core/palette.hpp|#include \"host.hpp\"|screen/core/palette.hpp: includes screen/host.hpp"
  "face including the contract|screen/screen.hpp|#include \"host.hpp\"|screen/screen.hpp: includes screen/host.hpp"
  "face bringing in a thread header|screen/core/palette.hpp|#include <mutex>|brings in <mutex> (through screen/core/palette.hpp)"
  "face bringing in the key queue|screen/screen.hpp|#include \"core/key_queue.hpp\"|brings in screen/core/key_queue.hpp"
  "program including the contract|program/frame.cpp|#include \"host.hpp\"|program/frame.cpp: includes screen/host.hpp"
  "program including a host|program/frame.cpp|#include \"sdl/sdl_window.hpp\"|program/frame.cpp: includes screen/sdl/sdl_window.hpp"
  "host including another host|screen/wayland/wayland_window.cpp|#include \"sdl/sdl_window.hpp\"|screen/wayland/wayland_window.cpp: includes screen/sdl/sdl_window.hpp"
  "host including the program|screen/sdl/sdl_window.cpp|#include \"frame.hpp\"|screen/sdl/sdl_window.cpp: includes program/frame.hpp"
  "host including the program's icon|screen/sdl/window_icon.cpp|#include \"icon.hpp\"|screen/sdl/window_icon.cpp: includes icon/icon.hpp"
  "shared desktop code including a host|screen/native/process_end.hpp|#include \"sdl/sdl_window.hpp\"|screen/native/process_end.hpp: includes screen/sdl/sdl_window.hpp"
  "include of no file|program/frame.cpp|#include \"frame_old.hpp\"|program/frame.cpp: includes \"frame_old.hpp\", which is no file")

set(wrong "")
set(number 0)
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(LENGTH fields field_count)
  list(GET fields 0 name)
  set(tree "${WORK_DIR}/tree_${number}")
  math(EXPR number "${number} + 1")
  file(REMOVE_RECURSE "${tree}")
  foreach(entry IN LISTS sound_tree)
    string(FIND "${entry}" "|" bar)
    string(SUBSTRING "${entry}" 0 ${bar} path)
    math(EXPR bar "${bar} + 1")
    string(SUBSTRING "${entry}" ${bar} -1 text)
    file(WRITE "${tree}/${path}" "${text}\n")
  endforeach()
  set(expected "")
  if(field_count GREATER 3)
    list(GET fields 1 path)
    list(GET fields 2 text)
    list(GET fields 3 expected)
    file(WRITE "${tree}/${path}" "${text}\n")
  endif()
  execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${tree} -P "${RULES}"
                  RESULT_VARIABLE result ERROR_VARIABLE output OUTPUT_VARIABLE output)
  string(REGEX REPLACE "[ \n]+" " " output "${output}")
  if(expected STREQUAL "")
    if(NOT result EQUAL 0)
      string(APPEND wrong "${name}: failed: ${output}\n")
    endif()
  elseif(result EQUAL 0)
    string(APPEND wrong "${name}: passed\n")
  else()
    string(FIND "${output}" "${expected}" at)
    if(at EQUAL -1)
      string(APPEND wrong "${name}: did not name \"${expected}\": ${output}\n")
    endif()
  endif()
endforeach()

if(wrong)
  message(FATAL_ERROR "${wrong}")
endif()
