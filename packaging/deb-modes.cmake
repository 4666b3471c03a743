# Run by cpack after it has written the package (CPACK_POST_BUILD_SCRIPTS).
# CPack's ar writer gives the three members of the .deb (debian-binary,
# control.tar.gz, data.tar.gz) the modes their files had under the umask of
# the build, so that a umask of 0002 gives other bytes than 0022: each
# member's mode field in its ar header is set to 100644, as dpkg-deb writes
# it. The headers are plain text at fixed places: the 8-byte magic, then per
# member a 60-byte header (mode at 40, 8 characters; size at 48, 10
# characters) and the member, padded to an even length.
foreach(deb IN LISTS CPACK_PACKAGE_FILES)
  if(NOT deb MATCHES "\\.deb$")
    continue()
  endif()
  file(READ "${deb}" magic LIMIT 8)
  if(NOT magic STREQUAL "!<arch>\n")
    message(FATAL_ERROR "${deb} is no ar archive")
  endif()
  file(SIZE "${deb}" size)
  set(offset 8)
  while(offset LESS size)
    file(READ "${deb}" header OFFSET ${offset} LIMIT 60)
    string(LENGTH "${header}" length)
    if(NOT length EQUAL 60 OR NOT header MATCHES "`\n$")
      message(FATAL_ERROR "${deb}: no ar member header at byte ${offset}")
    endif()
    string(SUBSTRING "${header}" 40 8 mode)
    string(SUBSTRING "${header}" 48 10 member_size)
    string(STRIP "${member_size}" member_size)
    if(NOT mode STREQUAL "100644  ")
      math(EXPR at "${offset} + 40")
      execute_process(
        COMMAND sh -c "printf '100644  ' | dd of=\"$1\" bs=1 seek=\"$2\" conv=notrunc status=none"
          sh "${deb}" ${at}
        COMMAND_ERROR_IS_FATAL ANY)
    endif()
    math(EXPR offset "${offset} + 60 + ${member_size} + ${member_size} % 2")
  endwhile()
endforeach()
