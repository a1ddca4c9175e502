# cmake -DFONT=... -DOUTPUT=... -P font_to_cpp.cmake
# Writes the first 256 glyphs of the 8x16 console font FONT (PSF1 or PSF2, gzipped or not)
# as a C++ array, after checking they are the VGA glyphs the screen is drawn with.
include("${CMAKE_CURRENT_LIST_DIR}/psf_font.cmake")

psf_read_vga_glyphs("${FONT}" "${OUTPUT}.psf" glyphs error)
if(error)
  message(FATAL_ERROR "${error}.\n${COLOUR_PATTERN_FONT_HINT}")
endif()
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," glyphs "${glyphs}")
# 16 bytes a line: one glyph per line keeps the generated file readable. (CMake's regular
# expressions have no {n} repetition.)
string(REPEAT "0x[0-9a-f][0-9a-f]," 16 glyph_bytes)
string(REGEX REPLACE "(${glyph_bytes})" "\\1\n    " glyphs "${glyphs}")

get_filename_component(out_dir "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${out_dir}")
file(WRITE "${OUTPUT}.tmp"
"// Generated at build time from ${FONT}. Do not edit.\n"
"#include \"core/vga_font.hpp\"\n\n"
"namespace screen {\n\n"
"const std::array<std::uint8_t, kFontGlyphs * kCellHeight> vga_font_glyphs = {\n    ${glyphs}\n};\n\n"
"}  // namespace screen\n")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
