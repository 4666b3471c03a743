# Writes the version of the tree in SOURCE_DIR to STAMP (the bare text) and
# to HEADER (KORVANE_VERSION as a C string), each only when it changes, so
# that what depends on them is rebuilt only then. The version is the last
# release tag, vX.Y.Z, and the count of commits since it: "1.2.0" on the
# tag, "1.2.0+14" fourteen commits later. Before the first tag it is BASE
# (the project's version) and the count of all commits, "1.0.0+180". Both
# grow with every commit, and Debian orders them so: 1.0.0 < 1.0.0+1 <
# 1.0.0+180 < 1.1.0 < 1.1.0+1. A tree that is not a clone of its own (an
# unpacked archive) is BASE; so is one where git is missing. A shallow
# clone counts only the commits it has.
set(version "${BASE}")
# The same as four numbers, as a Windows version resource holds it: 1,2,0,14.
set(numbers_base "${BASE}")
set(numbers_count 0)
find_program(GIT git)
if(GIT)
  execute_process(
    COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --show-toplevel
    OUTPUT_VARIABLE top OUTPUT_STRIP_TRAILING_WHITESPACE
    RESULT_VARIABLE status ERROR_QUIET)
  # Not the commits of another repository that the tree was unpacked in.
  if(status EQUAL 0)
    file(REAL_PATH "${top}" top)
    file(REAL_PATH "${SOURCE_DIR}" source)
  endif()
  if(status EQUAL 0 AND top STREQUAL source)
    execute_process(
      COMMAND ${GIT} -C ${SOURCE_DIR} describe --tags --abbrev=0 --match "v[0-9]*.[0-9]*.[0-9]*"
      OUTPUT_VARIABLE tag OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND tag MATCHES "^v([0-9]+\\.[0-9]+\\.[0-9]+)$")
      set(base "${CMAKE_MATCH_1}")
      set(range "${tag}..HEAD")
    else()
      set(base "${BASE}")
      set(range HEAD)
    endif()
    execute_process(
      COMMAND ${GIT} -C ${SOURCE_DIR} rev-list --count ${range}
      OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND count MATCHES "^[0-9]+$")
      set(numbers_base "${base}")
      set(numbers_count ${count})
      if(count EQUAL 0)
        set(version "${base}")
      else()
        set(version "${base}+${count}")
      endif()
    endif()
  endif()
endif()

function(write_if_changed file text)
  if(EXISTS "${file}")
    file(READ "${file}" old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE "${file}" "${text}")
endfunction()

write_if_changed("${STAMP}" "${version}")
if(HEADER)
  string(REPLACE "." "," numbers "${numbers_base},${numbers_count}")
  write_if_changed("${HEADER}"
    "// Written by cmake/VersionStamp.cmake.\n#pragma once\n#define KORVANE_VERSION \"${version}\"\n#define KORVANE_VERSION_NUMBERS ${numbers}\n")
endif()
