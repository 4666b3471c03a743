# The version of the program and of the package: the last release tag and
# the commits since it (cmake/VersionStamp.cmake tells how), the same for
# the same commit. KORVANE_VERSION holds it as of the configure run, for
# what is fixed then (CMake's own files, a Windows resource or installer
# name); the program's `--version` (through KORVANE_VERSION_HEADER) and the
# Debian package (through the stamp, read by cpack) take it afresh at every
# build, so that a commit made after the configure run counts.
set(KORVANE_VERSION_STAMP ${PROJECT_BINARY_DIR}/version)
set(KORVANE_VERSION_HEADER_DIR ${PROJECT_BINARY_DIR}/generated)
set(KORVANE_VERSION_HEADER ${KORVANE_VERSION_HEADER_DIR}/korvane_version.h)
set(korvane_version_command ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
  -DBASE=${PROJECT_VERSION} -DSTAMP=${KORVANE_VERSION_STAMP} -DHEADER=${KORVANE_VERSION_HEADER}
  -P ${CMAKE_CURRENT_LIST_DIR}/VersionStamp.cmake)
execute_process(COMMAND ${korvane_version_command} COMMAND_ERROR_IS_FATAL ANY)
file(READ ${KORVANE_VERSION_STAMP} KORVANE_VERSION)
message(STATUS "Korvane version: ${KORVANE_VERSION}")

# Brought up to date at every build; the files change only with the version.
add_custom_target(korvane_version
  COMMAND ${korvane_version_command}
  BYPRODUCTS ${KORVANE_VERSION_STAMP} ${KORVANE_VERSION_HEADER}
  VERBATIM)
