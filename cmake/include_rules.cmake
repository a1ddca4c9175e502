# Checks which folder's code includes which, so that no include runs upward:
#
#   screen/core       the pure core: includes nothing above it
#   screen/screen.hpp the program's face: only the core, and none of its threads or queue
#   screen/           the face, the host's contract (host.hpp) and their implementation:
#                     only the core
#   screen/<host>     a host: its own folder, the contract and the core; the native
#                     desktop hosts (sdl, wayland, console) also what they share
#                     (screen/native), the Wayland window and the console the xkb keys
#                     (screen/xkb, itself only the core)
#   program/          the program: only the face
#   icon/             the program's icon: only the core
#   app/              the entry points: anything
#
# Each folder may include only folders below it, so no folders include each other in a
# loop. Run as: cmake -DSOURCE_DIR=<source tree> -P include_rules.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

# What the code of each folder may include: folders (every file directly in them) and
# single files, relative to SOURCE_DIR.
set(allowed_screen/core "screen/core")
set(allowed_screen "screen" "screen/core")
set(allowed_screen/native "screen/native" "screen" "screen/core")
set(allowed_screen/headless "screen/headless" "screen" "screen/core")
set(allowed_screen/web "screen/web" "screen" "screen/core")
set(allowed_screen/sdl "screen/sdl" "screen/native" "screen" "screen/core")
set(allowed_screen/xkb "screen/xkb" "screen/core")
set(allowed_screen/wayland "screen/wayland" "screen/native" "screen/xkb" "screen" "screen/core")
set(allowed_screen/console "screen/console" "screen/native" "screen/xkb" "screen" "screen/core")
set(allowed_program "program" "screen/screen.hpp")
set(allowed_icon "icon" "screen/core")
set(allowed_app "app" "program" "icon" "screen" "screen/core" "screen/native" "screen/headless"
    "screen/web" "screen/sdl" "screen/wayland" "screen/console")
set(checked_folders screen/core screen screen/native screen/headless screen/web screen/sdl
    screen/xkb screen/wayland screen/console program icon app)
# The face alone is held to less than its folder.
set(face "screen/screen.hpp")
set(allowed_face "screen/core")
# What would bring the core's threads or its key queue into every file of the program.
set(face_forbidden_system atomic mutex condition_variable thread semaphore stop_token future
    shared_mutex)
set(face_forbidden_files screen/core/key_queue.hpp screen/core/key_wait.hpp
    screen/core/screen_state.hpp screen/host.hpp)

# The roots a quoted include is looked up in after the including file's own folder,
# as the targets' include directories give them.
set(include_roots screen program icon app)
# Written at build time, so not in the source tree.
set(generated_pattern "^(version\\.hpp|program_identity\\.hpp|.*-client-protocol\\.h)$")

set(failures "")

# resolve(FROM NAME OUT): the path of the project file `#include "NAME"` in FROM means,
# relative to SOURCE_DIR; "" for a generated file; fails when there is none.
function(resolve from name out)
  get_filename_component(from_dir "${from}" DIRECTORY)
  foreach(dir "${from_dir}" ${include_roots})
    if(EXISTS "${SOURCE_DIR}/${dir}/${name}")
      cmake_path(SET found NORMALIZE "${dir}/${name}")
      set(${out} "${found}" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${out} "" PARENT_SCOPE)
  if(NOT name MATCHES "${generated_pattern}")
    set(failures "${failures}${from}: includes \"${name}\", which is no file of the tree\n"
        PARENT_SCOPE)
  endif()
endfunction()

# includes(FILE QUOTED SYSTEM): the quoted and the angled include names of FILE.
function(includes file quoted system)
  file(STRINGS "${SOURCE_DIR}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  set(q "")
  set(s "")
  foreach(line IN LISTS lines)
    if(line MATCHES "include[ \t]*\"([^\"]+)\"")
      list(APPEND q "${CMAKE_MATCH_1}")
    elseif(line MATCHES "include[ \t]*<([^>]+)>")
      list(APPEND s "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${quoted} "${q}" PARENT_SCOPE)
  set(${system} "${s}" PARENT_SCOPE)
endfunction()

# permitted(TARGET ALLOWED... OUT): whether TARGET is among the folders or files listed.
function(permitted target out)
  get_filename_component(target_dir "${target}" DIRECTORY)
  set(${out} FALSE PARENT_SCOPE)
  foreach(entry IN LISTS ARGN)
    if(entry STREQUAL target OR entry STREQUAL target_dir)
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

foreach(folder IN LISTS checked_folders)
  file(GLOB sources RELATIVE "${SOURCE_DIR}" "${SOURCE_DIR}/${folder}/*.cpp"
       "${SOURCE_DIR}/${folder}/*.hpp" "${SOURCE_DIR}/${folder}/*.h")
  foreach(source IN LISTS sources)
    set(allowed ${allowed_${folder}})
    if(source STREQUAL face)
      set(allowed ${allowed_face})
    endif()
    includes("${source}" quoted system)
    foreach(name IN LISTS quoted)
      resolve("${source}" "${name}" target)
      if(target STREQUAL "")
        continue()
      endif()
      permitted("${target}" ok ${allowed})
      if(NOT ok)
        string(APPEND failures "${source}: includes ${target}; ${folder}/ may include only: ${allowed}\n")
      endif()
    endforeach()
  endforeach()
endforeach()

# Everything the face brings in with it, through the project's headers.
if(EXISTS "${SOURCE_DIR}/${face}")
  set(pending "${face}")
  set(seen "")
  while(pending)
    list(POP_FRONT pending file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen "${file}")
    if(file IN_LIST face_forbidden_files)
      string(APPEND failures "${face}: brings in ${file}, the core's threads or key queue\n")
    endif()
    includes("${file}" quoted system)
    foreach(header IN LISTS system)
      if(header IN_LIST face_forbidden_system)
        string(APPEND failures "${face}: brings in <${header}> (through ${file})\n")
      endif()
    endforeach()
    foreach(name IN LISTS quoted)
      resolve("${file}" "${name}" target)
      if(NOT target STREQUAL "")
        list(APPEND pending "${target}")
      endif()
    endforeach()
  endwhile()
endif()

if(failures)
  message(FATAL_ERROR "Includes that run against the layers:\n${failures}")
endif()
