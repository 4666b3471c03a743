# Run by cpack on the installed files before it packs them
# (CPACK_PRE_BUILD_SCRIPTS): every folder drwxr-xr-x, whatever the umask of
# the build. install() gives the files their modes itself (-rw-r--r--, the
# program -rwxr-xr-x), but the folders it creates are masked by the umask
# (drwx------ under 0077, even with CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS).
file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
    file(CHMOD "${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
      GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  endif()
endforeach()
