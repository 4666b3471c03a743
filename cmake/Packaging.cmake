# Debian package through CPack: `make package`. Runtime dependencies are
# computed by dpkg-shlibdeps from the installed binary; cpack stops if it or
# file is missing (packaging/cpack-checks.cmake), rather than write a package
# that depends on no Qt library.
set(KORVANE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/korvane)

# Debian policy: a copyright file, a compressed changelog and a compressed
# manual page.
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${KORVANE_DOC_DIR})
foreach(name changelog korvane.1)
  set(compressed ${PROJECT_BINARY_DIR}/${name}.gz)
  add_custom_command(
    OUTPUT ${compressed}
    COMMAND gzip -9n -c ${PROJECT_SOURCE_DIR}/packaging/${name} > ${compressed}
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/${name})
  list(APPEND KORVANE_COMPRESSED ${compressed})
endforeach()
add_custom_target(korvane_compressed_docs ALL DEPENDS ${KORVANE_COMPRESSED})
install(FILES ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${KORVANE_DOC_DIR})
install(FILES ${PROJECT_BINARY_DIR}/korvane.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvane)
set(CPACK_PACKAGE_VENDOR "The Korvane developers")
set(CPACK_PACKAGE_CONTACT "Korvane developers <korvane@example.org>")
# The version as of the configure run; cpack takes it afresh from the stamp
# that the build brings up to date (packaging/cpack-checks.cmake).
set(CPACK_PACKAGE_VERSION ${KORVANE_VERSION})
set(CPACK_KORVANE_VERSION_STAMP ${KORVANE_VERSION_STAMP})
set(CPACK_PACKAGE_HOMEPAGE_URL "https://korvane.example.org/")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${CPACK_PACKAGE_HOMEPAGE_URL})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "wire antenna calculator for radio amateurs")
set(CPACK_PACKAGE_DESCRIPTION
    "Korvane works out the length of a half-wave dipole, the diameter of a wire\n"
    "from its AWG gauge, and how far from the driven wire to place a parasitic\n"
    "element for multiband use or an extra resonator for a wider bandwidth.\n"
    "Numbers follow the decimal separator of the regional settings.")
string(REPLACE ";" "" CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION hamradio)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own texts (the fields' context menu) in the user's language.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation2, fonts-comic-neue, qt6-translations-l10n")
# The platform plugins are loaded at run time, so dpkg-shlibdeps cannot see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_STRIP_FILES ON)
# Stripped as Debian strips a program: the symbols (CPACK_STRIP_FILES), and also
# the compilers' version strings in .comment and the old .note section.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(
      COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:korvane>\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()")
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/packaging/cpack-checks.cmake)
# The same bytes under any umask: the installed folders are made
# drwxr-xr-x before cpack packs them, the archive members' own modes are set
# after it has written the package.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/staged-modes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/packaging/deb-modes.cmake)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_BINARY_DIR}/packages)
include(CPack)
