# The .exe's own icon, which Explorer and the taskbar show: an .ico drawn at build time
# by make_ico, compiled for the building machine (this build's compiler makes Windows
# programs), put into a resource script and compiled by windres into an object linked
# with the program. No RC language is enabled: the project's C++ warning options would
# reach windres.
#
# colour_pattern_windows_icon(TARGET)
function(colour_pattern_windows_icon target)
  find_program(COLOUR_PATTERN_HOST_CXX NAMES c++ g++ clang++ REQUIRED
               DOC "C++ compiler for tools that run while building")
  set(windres "${CMAKE_RC_COMPILER}")
  if(NOT windres)
    find_program(windres NAMES x86_64-w64-mingw32-windres windres REQUIRED)
  endif()
  set(src "${PROJECT_SOURCE_DIR}")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/windows_icon")
  file(MAKE_DIRECTORY "${out}")
  add_custom_command(
    OUTPUT "${out}/make_ico"
    COMMAND "${COLOUR_PATTERN_HOST_CXX}" -std=c++20 -O1 -Wall -Wextra -Werror
            "-I${src}/icon" "-I${src}/screen" "-I${src}/packaging"
            "${src}/packaging/make_ico.cpp" -o "${out}/make_ico"
    DEPENDS "${src}/packaging/make_ico.cpp" "${src}/packaging/ico_file.hpp"
            "${src}/icon/icon.hpp" "${src}/screen/core/palette.hpp"
    COMMENT "Building make_ico for this machine"
    VERBATIM)
  add_custom_command(
    OUTPUT "${out}/colour_pattern.ico"
    COMMAND "${out}/make_ico" "${out}/colour_pattern.ico" 16 24 32 48 64 256
    DEPENDS "${out}/make_ico"
    COMMENT "Drawing the .exe's icon"
    VERBATIM)
  file(WRITE "${out}/colour_pattern.rc" "1 ICON \"colour_pattern.ico\"\n")
  add_custom_command(
    OUTPUT "${out}/colour_pattern_icon.o"
    COMMAND "${windres}" -O coff -I "${out}" "${out}/colour_pattern.rc" "${out}/colour_pattern_icon.o"
    DEPENDS "${out}/colour_pattern.rc" "${out}/colour_pattern.ico"
    COMMENT "Compiling the .exe's icon resource"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}/colour_pattern_icon.o")
endfunction()
