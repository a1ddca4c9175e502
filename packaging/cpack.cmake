# `cpack -G DEB` in the build folder makes colour-pattern_<version>_<arch>.deb from what
# `cmake --install` puts in place. Its dependencies come from dpkg-shlibdeps.
set(CPACK_PACKAGE_NAME "${COLOUR_PATTERN_PACKAGE_NAME}")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "The colour_pattern developers")
set(CPACK_PACKAGE_CONTACT "${COLOUR_PATTERN_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "mix colours of a 16-colour palette into fine stripes")
set(CPACK_PACKAGING_INSTALL_PREFIX "/usr")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_SOURCE_GENERATOR "")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# A cross build's package is for the machine it was built for, not for this one, which
# is all CPack asks dpkg about (dpkg-shlibdeps reads DEB_HOST_ARCH, which dev.sh sets).
if(CMAKE_CROSSCOMPILING AND CMAKE_LIBRARY_ARCHITECTURE)
  execute_process(COMMAND dpkg-architecture "-t${CMAKE_LIBRARY_ARCHITECTURE}" -qDEB_HOST_ARCH
                  OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
endif()
# The long description; CPack puts the summary above it and indents it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"colour_pattern asks how many colours to use (1 to 640), gives them the palette
indices 1 to 15 in rotation, and fills a 640 x 480 window of 16 colours with a
pattern in which consecutive pixels step through the colours, so that
neighbouring pixels of different colours appear mixed. A bar below shows one
box per colour. W lets you type a new count and every colour; Q ends it.")

include(CPack)
