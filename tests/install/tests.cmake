# Install checks: cmake --install into a temporary prefix (and DESTDIR
# staging), validated with the desktop's own tools; and the thumbnailer run on
# every format and on damaged files.
find_package(PkgConfig REQUIRED)
pkg_check_modules(TESSALOOM_GIO REQUIRED IMPORTED_TARGET gio-2.0)
add_executable(tessaloom_mime_probe ${CMAKE_CURRENT_LIST_DIR}/mime_probe.c)
target_link_libraries(tessaloom_mime_probe PRIVATE PkgConfig::TESSALOOM_GIO)

if(TARGET tessaloom-cli)
  set(_tessaloom_has_cli 1)
else()
  set(_tessaloom_has_cli 0)
endif()
foreach(mode prefix destdir)
  add_test(NAME install_${mode}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${mode} ${PROJECT_BINARY_DIR}
            $<TARGET_FILE:tessaloom_mime_probe> ${_tessaloom_has_cli})
  # Both write the build's install_manifest.txt.
  set_tests_properties(install_${mode} PROPERTIES RESOURCE_LOCK tessaloom_install TIMEOUT 300)
endforeach()

tessaloom_add_tests(install test_main_console tessaloom_thumbnail)
if(TARGET test_install_thumbnailer)
  target_compile_definitions(test_install_thumbnailer PRIVATE
    TESSALOOM_THUMBNAILER="$<TARGET_FILE:tessaloom-thumbnailer>")
  add_dependencies(test_install_thumbnailer tessaloom-thumbnailer)
endif()
