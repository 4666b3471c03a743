# Read by cpack before it writes the package. The package's library
# dependencies come from dpkg-shlibdeps, which needs file to tell programs from
# data; without dpkg-shlibdeps CPack would quietly write a package that depends
# on no Qt library, and without file it stops with a message that names no fix.
foreach(tool IN ITEMS dpkg-shlibdeps file)
  find_program(KORVANE_TOOL_${tool} ${tool})
  if(NOT KORVANE_TOOL_${tool})
    message(FATAL_ERROR
      "${tool} not found: it is needed to compute the package's library "
      "dependencies. Install the packages dpkg-dev and file, for example with "
      "scripts/install-deps, then run make package again.")
  endif()
endforeach()

# The version of the commit that was built, not of the configure run: the
# build writes it to the stamp (cmake/Version.cmake).
if(EXISTS "${CPACK_KORVANE_VERSION_STAMP}")
  file(READ "${CPACK_KORVANE_VERSION_STAMP}" CPACK_PACKAGE_VERSION)
  set(CPACK_DEBIAN_PACKAGE_VERSION "${CPACK_PACKAGE_VERSION}")
endif()
