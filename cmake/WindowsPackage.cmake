# `cpack` in a Windows build folder: colour_pattern-<version>-win64.zip holding the
# program and a short readme, both at the top of the archive. `./dev.sh windows` zips what
# these install rules put in place itself, in name order: CPack takes the order the file
# system lists the files in.
install(TARGETS colour_pattern RUNTIME DESTINATION .)
install(FILES "${PROJECT_SOURCE_DIR}/docs/windows-readme.txt" DESTINATION . RENAME README.txt)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME colour_pattern)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "colour_pattern-${PROJECT_VERSION}-win64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
include(CPack)
