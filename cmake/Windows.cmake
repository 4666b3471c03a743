# What a Windows build adds: the program's resources (icon, version,
# manifest), the same program for the same commit, and the small helpers the
# Windows desktop tests use. Included from the top level on WIN32 only.

# The same program for the same commit, wherever it is built: no link time
# in the image, and source paths relative to the tree in the few strings
# that hold them (assertions).
add_link_options(-Wl,--no-insert-timestamp)
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>")

# korvane_windows_resources(<target>): the icon (made here from the icon's
# PNG files, 16, 32 and 48 pixels), the version resource and the manifest
# (per-monitor DPI awareness, Windows 10 and 11, the invoker's rights).
function(korvane_windows_resources target)
  set(dir ${PROJECT_SOURCE_DIR}/resources)
  set(out ${PROJECT_BINARY_DIR}/windows)
  find_program(KORVANE_ICOTOOL icotool REQUIRED)
  set(pngs ${dir}/korvane.png ${dir}/korvane-32.png ${dir}/korvane-48.png)
  add_custom_command(
    OUTPUT ${out}/korvane.ico
    COMMAND ${CMAKE_COMMAND} -E make_directory ${out}
    COMMAND ${KORVANE_ICOTOOL} --create --output=${out}/korvane.ico ${pngs}
    DEPENDS ${pngs}
    COMMENT "Making the Windows icon"
    VERBATIM)
  configure_file(${dir}/windows/korvane.rc.in ${out}/korvane.rc @ONLY)
  configure_file(${dir}/windows/korvane.manifest.in ${out}/korvane.manifest @ONLY)
  # Compiled on its own: the program's targets carry compiler options (warnings,
  # floating point) that the resource compiler does not know.
  add_library(${target}_windows_resources OBJECT ${out}/korvane.rc)
  target_include_directories(${target}_windows_resources PRIVATE ${out} ${KORVANE_VERSION_HEADER_DIR})
  add_dependencies(${target}_windows_resources korvane_version)
  set_source_files_properties(${out}/korvane.rc PROPERTIES
    OBJECT_DEPENDS "${out}/korvane.ico;${out}/korvane.manifest;${KORVANE_VERSION_HEADER}")
  target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_windows_resources>)
endfunction()

# The desktop tests' helpers: one tells every window the regional settings
# have changed, as the Control Panel does (tests/windows/settingchange.cpp);
# one reports what Windows holds of a window (tests/windows/windowprobe.cpp).
function(korvane_windows_test_helpers)
  foreach(helper settingchange windowprobe)
    add_executable(${helper} ${PROJECT_SOURCE_DIR}/tests/windows/${helper}.cpp)
    target_link_libraries(${helper} PRIVATE korvane_warnings)
    target_compile_options(${helper} PRIVATE -municode)
    # Linked statically: it runs from the build folder, beside no DLL.
    target_link_options(${helper} PRIVATE -municode -static)
    set_target_properties(${helper} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})
  endforeach()
endfunction()
