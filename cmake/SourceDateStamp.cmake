# Writes the build's source time to STAMP: SOURCE_DATE_EPOCH if set, else the
# time of the last commit of SOURCE_DIR, else nothing (outside a clone). The
# file is rewritten only when the time changes, so that what depends on it is
# rebuilt only then.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  find_program(GIT git)
  if(GIT)
    execute_process(
      COMMAND ${GIT} -C ${SOURCE_DIR} log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
      RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0)
      set(epoch "")
    endif()
  endif()
endif()
if(NOT epoch MATCHES "^[0-9]*$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is not a number of seconds: ${epoch}")
endif()
if(EXISTS ${STAMP})
  file(READ ${STAMP} old)
  if(old STREQUAL epoch)
    return()
  endif()
endif()
file(WRITE ${STAMP} "${epoch}")
