# cmake -DFONT_GZ=... -DGZIP=... -DOUTPUT=... -P font_to_cpp.cmake
# Unpacks a gzipped PSF1 font and writes its first 256 glyphs as a C++ array.
get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
set(psf "${OUTPUT}.psf")
execute_process(COMMAND "${GZIP}" -dc "${FONT_GZ}" OUTPUT_FILE "${psf}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "Could not unpack ${FONT_GZ}")
endif()

file(READ "${psf}" hex HEX)
string(LENGTH "${hex}" hex_length)
string(SUBSTRING "${hex}" 0 4 magic)
string(SUBSTRING "${hex}" 6 2 char_size)
# PSF1: magic 36 04, mode byte, glyph height byte; 256 glyphs follow, 16 bytes each for 8x16.
if(NOT magic STREQUAL "3604" OR NOT char_size STREQUAL "10")
  message(FATAL_ERROR "${FONT_GZ} is not a PSF1 font with 8x16 glyphs")
endif()
math(EXPR needed "(4 + 256 * 16) * 2")
if(hex_length LESS needed)
  message(FATAL_ERROR "${FONT_GZ} holds fewer than 256 glyphs")
endif()
string(SUBSTRING "${hex}" 8 8192 glyphs)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," glyphs "${glyphs}")
# 16 bytes a line: one glyph per line keeps the generated file readable.
string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){16})" "\\1\n    " glyphs "${glyphs}")

file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from ${FONT_GZ}. Do not edit.\n"
"#include \"core/vga_font.hpp\"\n\n"
"namespace screen {\n\n"
"const std::array<std::uint8_t, kFontGlyphs * kCellHeight> vga_font_glyphs = {\n    ${glyphs}\n};\n\n"
"}  // namespace screen\n")
file(REMOVE "${psf}")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
