# Runs Qt's resource compiler RCC on QRC with the source time from STAMP, so
# that the modification times it records are that time (see SourceDate.cmake).
file(READ ${STAMP} epoch)
if(epoch STREQUAL "")
  unset(ENV{SOURCE_DATE_EPOCH})
else()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()
execute_process(
  COMMAND ${RCC} --name ${NAME} --depfile ${OUT}.d --output ${OUT} ${QRC}
  COMMAND_ERROR_IS_FATAL ANY)
