# The console font is compiled into the binary, so the program reads no file at run time.
include("${CMAKE_CURRENT_LIST_DIR}/psf_font.cmake")

set(COLOUR_PATTERN_FONT "" CACHE FILEPATH
    "The IBM VGA 8x16 console font (default8x16, PSF1 or PSF2, gzipped or not); empty: look in the usual places")
set(_font_scratch "${CMAKE_BINARY_DIR}/CMakeFiles/font-check.psf")
if(COLOUR_PATTERN_FONT)
  psf_read_vga_glyphs("${COLOUR_PATTERN_FONT}" "${_font_scratch}" _glyphs _font_error)
  if(_font_error)
    message(FATAL_ERROR "COLOUR_PATTERN_FONT cannot be used: ${_font_error}.\n"
                        "${COLOUR_PATTERN_FONT_HINT}")
  endif()
  set(_font "${COLOUR_PATTERN_FONT}")
else()
  psf_find_vga_font("${COLOUR_PATTERN_FONT_DIRS}" "${_font_scratch}" _font _font_report)
  if(NOT _font)
    list(JOIN COLOUR_PATTERN_FONT_DIRS ", " _dirs)
    message(FATAL_ERROR
      "The 8x16 console font default8x16 was not found in ${_dirs}.\n"
      ${_font_report}
      "${COLOUR_PATTERN_FONT_HINT}")
  endif()
  if(_font_report)
    message(STATUS "Console fonts passed over:\n${_font_report}")
  endif()
  message(STATUS "Console font: ${_font}")
endif()
set(COLOUR_PATTERN_FONT_FILE "${_font}" CACHE INTERNAL "The font file embedded")
set(COLOUR_PATTERN_FONT_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/font_to_cpp.cmake" CACHE INTERNAL "")

# Sets `out_var` to a C++ source holding the glyphs, generated in the calling
# directory (a generated file belongs to the directory whose targets use it).
function(colour_pattern_font_source out_var)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/generated/vga_font_data.cpp")
  add_custom_command(
    OUTPUT "${source}"
    COMMAND "${CMAKE_COMMAND}" -DFONT=${COLOUR_PATTERN_FONT_FILE} -DOUTPUT=${source}
            -P "${COLOUR_PATTERN_FONT_SCRIPT}"
    DEPENDS "${COLOUR_PATTERN_FONT_FILE}" "${COLOUR_PATTERN_FONT_SCRIPT}"
            "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/psf_font.cmake"
    COMMENT "Embedding the 8x16 console font"
    VERBATIM)
  set(${out_var} "${source}" PARENT_SCOPE)
endfunction()
