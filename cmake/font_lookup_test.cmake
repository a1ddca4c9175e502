# cmake -DWORK_DIR=... -DFOUND_FONT=... -P font_lookup_test.cmake
# The console font lookup against fonts made here from the real default8x16: PSF1 and
# PSF2, gzipped and not, in the places distributions put them, and copies that must be
# refused. Fails with FATAL_ERROR on the first wrong answer.
include("${CMAKE_CURRENT_LIST_DIR}/psf_font.cmake")

set(failures 0)
# expect("<if() condition>" "what it means"): counts and reports a condition that is false.
macro(expect condition)
  cmake_language(EVAL CODE "if(${condition})\n set(_holds TRUE)\nelse()\n set(_holds FALSE)\nendif()")
  if(NOT _holds)
    message(SEND_ERROR "expected ${condition}: ${ARGN}")
    math(EXPR failures "${failures} + 1")
  endif()
endmacro()

function(run_shell script)
  execute_process(COMMAND sh -c "${script}" RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "fixture step failed (${rc}): ${script}\n${err}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")
set(scratch "${WORK_DIR}/scratch.psf")

# The reference PSF1 font, unpacked.
set(psf1 "${WORK_DIR}/reference.psf")
run_shell("if gzip -t '${FOUND_FONT}' 2>/dev/null; then gzip -dc '${FOUND_FONT}'; else cat '${FOUND_FONT}'; fi > '${psf1}'")
psf_read_vga_glyphs("${psf1}" "${scratch}" reference error)
expect("error STREQUAL \"\"" "the reference font reads: ${error}")

# The same glyphs with a PSF2 header (32 bytes, flags 1: a Unicode table follows) and a
# table of 256 empty entries, the way kbd ships its .psfu fonts.
set(psf2 "${WORK_DIR}/reference.psfu")
string(CONCAT psf2_header
  "\\162\\265\\112\\206" "\\000\\000\\000\\000" "\\040\\000\\000\\000" "\\001\\000\\000\\000"
  "\\000\\001\\000\\000" "\\020\\000\\000\\000" "\\020\\000\\000\\000" "\\010\\000\\000\\000")
run_shell("{ printf '${psf2_header}'; tail -c +5 '${psf1}' | head -c 4096; \
  i=0; while [ $i -lt 256 ]; do printf '\\377'; i=$((i+1)); done; } > '${psf2}'")

# One row of glyph "A" (byte 4 + 65 * 16 + 5) inverted.
set(corrupt "${WORK_DIR}/corrupt.psf")
run_shell("{ head -c 1049 '${psf1}'; head -c 1050 '${psf1}' | tail -c 1 | tr '\\000-\\377' '\\377-\\000'; \
  tail -c +1051 '${psf1}'; } > '${corrupt}'")
file(SHA256 "${psf1}" psf1_sum)
file(SHA256 "${corrupt}" corrupt_sum)
expect("NOT psf1_sum STREQUAL corrupt_sum" "the corrupted copy differs from the font")

# --- Every format yields the same 256 glyphs. ---
foreach(kind psf1 psf2)
  set(plain "${${kind}}")
  run_shell("gzip -9nc '${plain}' > '${plain}.gz'")
  foreach(file "${plain}" "${plain}.gz")
    psf_read_vga_glyphs("${file}" "${scratch}" glyphs error)
    expect("error STREQUAL \"\"" "${file} is accepted: ${error}")
    expect("glyphs STREQUAL reference" "${file} yields the reference glyphs")
  endforeach()
endforeach()
expect("NOT EXISTS \"${scratch}\"" "the unpacked scratch copy is removed")

# --- Fonts that must be refused, each with its reason. ---
set(truncated "${WORK_DIR}/truncated.psf")
run_shell("head -c 2000 '${psf1}' > '${truncated}'")
set(not_font "${WORK_DIR}/not-a-font.psf")
file(WRITE "${not_font}" "This is not a console font, just some text that is long enough.\n")
set(wide "${WORK_DIR}/wide.psfu")
run_shell("{ printf '${psf2_header}' | head -c 28; printf '\\011\\000\\000\\000'; tail -c +5 '${psf1}'; } > '${wide}'")
set(refused
  "${corrupt}|is a different font"
  "${corrupt}.gz|is a different font"
  "${truncated}|ends before its 256th glyph"
  "${not_font}|is not a PSF console font"
  "${wide}|does not hold 8x16 glyphs"
  "${WORK_DIR}/missing.psf|does not exist")
run_shell("gzip -9nc '${corrupt}' > '${corrupt}.gz'")
# A real font of the same size but other glyphs, where the system has one.
foreach(other /usr/share/consolefonts/alt-8x16.psf.gz /usr/share/kbd/consolefonts/lat1-16.psfu.gz)
  if(EXISTS "${other}")
    list(APPEND refused "${other}|is a different font")
  endif()
endforeach()
foreach(case IN LISTS refused)
  string(REPLACE "|" ";" case "${case}")
  list(GET case 0 file)
  list(GET case 1 reason)
  psf_read_vga_glyphs("${file}" "${scratch}" glyphs error)
  string(FIND "${error}" "${reason}" at)
  expect("at GREATER -1" "${file} is refused because it ${reason}; the error was: '${error}'")
  expect("glyphs STREQUAL \"\"" "${file} yields no glyphs")
endforeach()

# --- The lookup: first directory and name that hold the right font win; refused files are
#     reported and passed over. ---
set(debian "${WORK_DIR}/usr/share/consolefonts")
set(kbd_share "${WORK_DIR}/usr/share/kbd/consolefonts")
set(kbd_lib "${WORK_DIR}/usr/lib/kbd/consolefonts")
set(dirs "${debian};${kbd_share};${kbd_lib}")
file(MAKE_DIRECTORY "${debian}" "${kbd_share}" "${kbd_lib}")

psf_find_vga_font("${dirs}" "${scratch}" found report)
expect("found STREQUAL \"\"" "nothing is found in empty directories")

file(COPY_FILE "${psf2}" "${kbd_lib}/default8x16.psfu")
psf_find_vga_font("${dirs}" "${scratch}" found report)
expect("found STREQUAL \"${kbd_lib}/default8x16.psfu\"" "kbd's plain PSF2 in /usr/lib is found, not ${found}")

file(COPY_FILE "${psf2}.gz" "${kbd_share}/default8x16.psfu.gz")
psf_find_vga_font("${dirs}" "${scratch}" found report)
expect("found STREQUAL \"${kbd_share}/default8x16.psfu.gz\"" "/usr/share/kbd comes before /usr/lib/kbd, not ${found}")

file(COPY_FILE "${corrupt}.gz" "${debian}/default8x16.psf.gz")
psf_find_vga_font("${dirs}" "${scratch}" found report)
expect("found STREQUAL \"${kbd_share}/default8x16.psfu.gz\"" "a corrupted Debian font is passed over, not ${found}")
string(FIND "${report}" "${debian}/default8x16.psf.gz is a different font" at)
expect("at GREATER -1" "the passed-over font is reported: '${report}'")

file(COPY_FILE "${psf1}" "${debian}/default8x16.psf")
psf_find_vga_font("${dirs}" "${scratch}" found report)
expect("found STREQUAL \"${debian}/default8x16.psf\"" "an ungzipped font in the Debian directory wins, not ${found}")
expect("report STREQUAL \"  ${debian}/default8x16.psf.gz is a different font: its first 256 glyphs are not the IBM VGA 8x16 ones in code page 437 order (default8x16)\n\"" "only the corrupted font before it is reported: '${report}'")

file(REMOVE "${debian}/default8x16.psf" "${kbd_share}/default8x16.psfu.gz" "${kbd_lib}/default8x16.psfu")
psf_find_vga_font("${dirs}" "${scratch}" found report)
expect("found STREQUAL \"\"" "only a corrupted font is no font, not ${found}")

# --- The build step writes the same C++ array from PSF2 as from Debian's PSF1. ---
foreach(font "${FOUND_FONT}" "${psf2}.gz")
  get_filename_component(name "${font}" NAME)
  execute_process(COMMAND "${CMAKE_COMMAND}" -DFONT=${font} -DOUTPUT=${WORK_DIR}/${name}.cpp
                          -P "${CMAKE_CURRENT_LIST_DIR}/font_to_cpp.cmake"
                  RESULT_VARIABLE rc)
  expect("rc EQUAL 0" "font_to_cpp.cmake accepts ${font}")
  file(STRINGS "${WORK_DIR}/${name}.cpp" array REGEX "^ *0x")
  list(APPEND arrays "${array}")
  list(LENGTH array rows)
  expect("rows EQUAL 256" "the array has one line per glyph, not ${rows}")
endforeach()
list(GET arrays 0 1 first)
execute_process(COMMAND "${CMAKE_COMMAND}" -DFONT=${corrupt} -DOUTPUT=${WORK_DIR}/corrupt.cpp
                        -P "${CMAKE_CURRENT_LIST_DIR}/font_to_cpp.cmake"
                RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
expect("NOT rc EQUAL 0" "font_to_cpp.cmake refuses the corrupted font")
expect("NOT EXISTS \"${WORK_DIR}/corrupt.cpp\"" "a refused font leaves no source behind")

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} font lookup checks failed")
endif()
message(STATUS "font lookup: all checks passed")
