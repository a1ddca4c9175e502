# The console font is compiled into the binary, so the program reads no file at run time.
set(COLOUR_PATTERN_FONT "/usr/share/consolefonts/default8x16.psf.gz" CACHE FILEPATH
    "PSF1 8x16 console font in code page 437 order")
if(NOT EXISTS "${COLOUR_PATTERN_FONT}")
  message(FATAL_ERROR
    "The 8x16 console font ${COLOUR_PATTERN_FONT} is missing.\n"
    "Install Debian's console-data package: sudo apt-get install console-data")
endif()
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(COLOUR_PATTERN_FONT_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/font_to_cpp.cmake" CACHE INTERNAL "")

# Sets `out_var` to a C++ source holding the glyphs, generated in the calling
# directory (a generated file belongs to the directory whose targets use it).
function(colour_pattern_font_source out_var)
  set(source "${CMAKE_CURRENT_BINARY_DIR}/generated/vga_font_data.cpp")
  add_custom_command(
    OUTPUT "${source}"
    COMMAND "${CMAKE_COMMAND}" -DFONT_GZ=${COLOUR_PATTERN_FONT} -DGZIP=${GZIP_EXECUTABLE}
            -DOUTPUT=${source} -P "${COLOUR_PATTERN_FONT_SCRIPT}"
    DEPENDS "${COLOUR_PATTERN_FONT}" "${COLOUR_PATTERN_FONT_SCRIPT}"
    COMMENT "Embedding the 8x16 console font"
    VERBATIM)
  set(${out_var} "${source}" PARENT_SCOPE)
endfunction()
