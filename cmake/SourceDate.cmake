# The same commit gives the same program and package, wherever and whenever
# it is built. Qt's resource compiler records each file's modification time
# (for a fresh clone, the time of the checkout) unless SOURCE_DATE_EPOCH
# names a time, so the resources are compiled with one: the variable's value
# when the build runs with it set, else the time of the last commit. A new
# commit recompiles them; `make package` gives the archive members the same
# time (the stamp below).

set(KORVANE_SOURCE_DATE_STAMP ${PROJECT_BINARY_DIR}/source-date-epoch)

# Brought up to date at every build; the file changes only with the time.
add_custom_target(korvane_source_date
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
    -DSTAMP=${KORVANE_SOURCE_DATE_STAMP} -P ${CMAKE_CURRENT_LIST_DIR}/SourceDateStamp.cmake
  BYPRODUCTS ${KORVANE_SOURCE_DATE_STAMP}
  VERBATIM)

# Compiles the Qt resource file qrc into target, with the initialisation
# function of the file's base name (Q_INIT_RESOURCE(name)).
function(korvane_add_resources target qrc)
  get_filename_component(name ${qrc} NAME_WE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/qrc_${name}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DRCC=$<TARGET_FILE:Qt6::rcc> -DNAME=${name} -DQRC=${qrc}
      -DOUT=${out} -DSTAMP=${KORVANE_SOURCE_DATE_STAMP}
      -P ${PROJECT_SOURCE_DIR}/cmake/RunRcc.cmake
    DEPENDS ${qrc} ${KORVANE_SOURCE_DATE_STAMP} Qt6::rcc
    DEPFILE ${out}.d
    COMMENT "Compiling the resources of ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
  set_source_files_properties(${out} PROPERTIES SKIP_AUTOGEN ON)
  add_dependencies(${target} korvane_source_date)
endfunction()

# Nor do the folders that an installation creates follow a group-writable
# umask (0002, a user's on Debian 13): they are drwxr-xr-x, as the files are
# -rw-r--r-- and the program -rwxr-xr-x through install() itself. A stricter
# umask still masks them; the package's folders are set once more before
# cpack packs them (packaging/staged-modes.cmake).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
