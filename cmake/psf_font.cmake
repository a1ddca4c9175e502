# Reading and finding the 8x16 console font; usable at configure time and from
# `cmake -P` scripts alike (no targets, no cache).
#
# The program draws its text with the IBM VGA 8x16 glyphs in code page 437 order. Debian and
# Ubuntu ship them as console-data's default8x16.psf.gz; distributions that ship kbd's console
# fonts have the same glyphs under /usr/share/kbd or /usr/lib/kbd. Any of those files will do
# as long as its first 256 glyphs are exactly these: a look-alike font or a different glyph
# order would change every character on the screen.

# SHA-256 of the 256 glyphs x 16 rows (4096 bytes) of Debian's default8x16, taken over the
# lower-case hex text of the bytes, as file(READ ... HEX) gives it.
set(COLOUR_PATTERN_FONT_SHA256 "0d38342c1f84312d06f7ff612f8ffcb64b3616cabc5ba7f0fc0fc03cbf624138")

set(COLOUR_PATTERN_FONT_DIRS
    /usr/share/consolefonts
    /usr/share/kbd/consolefonts
    /usr/lib/kbd/consolefonts)
set(COLOUR_PATTERN_FONT_NAMES
    default8x16.psf.gz
    default8x16.psfu.gz
    default8x16.psf
    default8x16.psfu)

string(CONCAT COLOUR_PATTERN_FONT_HINT
    "On Debian or Ubuntu install console-data (sudo apt-get install console-data); on Fedora "
    "or Arch install kbd (sudo dnf install kbd / sudo pacman -S kbd). Or name the file with "
    "-DCOLOUR_PATTERN_FONT=/path/to/default8x16.psf.gz")

# Reads a 4-byte little-endian unsigned number at byte `offset` of the hex text `hex`.
function(_psf_u32 hex offset out_var)
  math(EXPR at "${offset} * 2")
  string(SUBSTRING "${hex}" ${at} 8 le)
  string(SUBSTRING "${le}" 6 2 b3)
  string(SUBSTRING "${le}" 4 2 b2)
  string(SUBSTRING "${le}" 2 2 b1)
  string(SUBSTRING "${le}" 0 2 b0)
  math(EXPR value "0x${b3}${b2}${b1}${b0}")
  set(${out_var} ${value} PARENT_SCOPE)
endfunction()

# Sets `out_glyphs` to the hex text of the first 256 glyphs (8192 hex digits) of the PSF1 or
# PSF2 font `path`, gzipped or not, and `out_error` to "" on success or to why it is unusable.
# `scratch` is a file path the unpacked font may be written to.
function(psf_read_glyphs path scratch out_glyphs out_error)
  set(${out_glyphs} "" PARENT_SCOPE)
  if(NOT EXISTS "${path}" OR IS_DIRECTORY "${path}")
    set(${out_error} "${path} does not exist" PARENT_SCOPE)
    return()
  endif()
  set(font "${path}")
  file(READ "${path}" gzip_magic LIMIT 2 HEX)
  if(gzip_magic STREQUAL "1f8b")
    find_program(GZIP_EXECUTABLE gzip)
    if(NOT GZIP_EXECUTABLE)
      set(${out_error} "${path} is gzipped and gzip is not installed" PARENT_SCOPE)
      return()
    endif()
    get_filename_component(scratch_dir "${scratch}" DIRECTORY)
    file(MAKE_DIRECTORY "${scratch_dir}")
    execute_process(COMMAND "${GZIP_EXECUTABLE}" -dc "${path}"
                    OUTPUT_FILE "${scratch}" RESULT_VARIABLE rc ERROR_QUIET)
    if(NOT rc EQUAL 0)
      set(${out_error} "${path} could not be unpacked with gzip" PARENT_SCOPE)
      return()
    endif()
    set(font "${scratch}")
  endif()

  # Both headers fit in 32 bytes.
  file(READ "${font}" header LIMIT 32 HEX)
  string(LENGTH "${header}" header_digits)
  set(error "")
  if(header_digits GREATER_EQUAL 8 AND header MATCHES "^3604")
    # PSF1: magic 36 04, mode byte, bytes per glyph; the glyphs follow at once, 8 pixels wide.
    string(SUBSTRING "${header}" 6 2 char_size)
    math(EXPR char_size "0x${char_size}")
    set(glyph_offset 4)
    set(glyph_count 256)
    set(width 8)
    set(height ${char_size})
  elseif(header_digits EQUAL 64 AND header MATCHES "^72b54a86")
    # PSF2: magic, version, header size, flags, glyph count, bytes per glyph, height, width.
    _psf_u32("${header}" 8 glyph_offset)
    _psf_u32("${header}" 16 glyph_count)
    _psf_u32("${header}" 20 char_size)
    _psf_u32("${header}" 24 height)
    _psf_u32("${header}" 28 width)
  else()
    set(error "${path} is not a PSF console font")
  endif()
  if(NOT error AND (NOT width EQUAL 8 OR NOT height EQUAL 16 OR NOT char_size EQUAL 16))
    set(error "${path} does not hold 8x16 glyphs (it has ${width}x${height})")
  endif()
  if(NOT error AND glyph_count LESS 256)
    set(error "${path} holds only ${glyph_count} glyphs, not 256")
  endif()
  if(NOT error)
    file(READ "${font}" glyphs OFFSET ${glyph_offset} LIMIT 4096 HEX)
    string(LENGTH "${glyphs}" digits)
    if(NOT digits EQUAL 8192)
      set(error "${path} ends before its 256th glyph")
    endif()
  endif()
  if(NOT font STREQUAL path)
    file(REMOVE "${scratch}")
  endif()
  if(error)
    set(${out_error} "${error}" PARENT_SCOPE)
  else()
    set(${out_glyphs} "${glyphs}" PARENT_SCOPE)
    set(${out_error} "" PARENT_SCOPE)
  endif()
endfunction()

# Like psf_read_glyphs, and also refuses a font whose glyphs are not the VGA 8x16 ones.
function(psf_read_vga_glyphs path scratch out_glyphs out_error)
  psf_read_glyphs("${path}" "${scratch}" glyphs error)
  if(NOT error)
    string(SHA256 sum "${glyphs}")
    if(NOT sum STREQUAL COLOUR_PATTERN_FONT_SHA256)
      string(CONCAT error "${path} is a different font: its first 256 glyphs are not the "
                          "IBM VGA 8x16 ones in code page 437 order (default8x16)")
      set(glyphs "")
    endif()
  endif()
  set(${out_glyphs} "${glyphs}" PARENT_SCOPE)
  set(${out_error} "${error}" PARENT_SCOPE)
endfunction()

# Sets `out_path` to the first usable default8x16 under `dirs` (every name in
# COLOUR_PATTERN_FONT_NAMES in each), or to "", and `out_report` to the files passed over
# and why, one a line.
function(psf_find_vga_font dirs scratch out_path out_report)
  set(report "")
  foreach(dir IN LISTS dirs)
    foreach(name IN LISTS COLOUR_PATTERN_FONT_NAMES)
      set(candidate "${dir}/${name}")
      if(NOT EXISTS "${candidate}")
        continue()
      endif()
      psf_read_vga_glyphs("${candidate}" "${scratch}" glyphs error)
      if(NOT error)
        set(${out_path} "${candidate}" PARENT_SCOPE)
        set(${out_report} "${report}" PARENT_SCOPE)
        return()
      endif()
      string(APPEND report "  ${error}\n")
    endforeach()
  endforeach()
  set(${out_path} "" PARENT_SCOPE)
  set(${out_report} "${report}" PARENT_SCOPE)
endfunction()
