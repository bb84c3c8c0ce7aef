# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows installer, BUILD/tessaloom-VERSION-setup.exe, made with
# Debian's makensis from data/windows/installer.nsi: the three programs and
# the thumbnail provider's DLL stripped of their debugging information, the
# licence, and the file types written from the format registry
# (data/tessaloom-file-types.nsh.in).
find_program(TESSALOOM_MAKENSIS makensis)
if(NOT TESSALOOM_MAKENSIS)
  message(STATUS "makensis not found (Debian package nsis): no installer")
  return()
endif()
set(TESSALOOM_SETUP ${PROJECT_BINARY_DIR}/tessaloom-${PROJECT_VERSION}-setup.exe)
set(_tessaloom_stripped ${PROJECT_BINARY_DIR}/installer)
set(_tessaloom_strip_commands "")
foreach(program tessaloom tessaloom-cli tessaloom-thumbnailer)
  list(APPEND _tessaloom_strip_commands
    COMMAND ${CMAKE_STRIP} --strip-debug -o ${_tessaloom_stripped}/${program}.exe $<TARGET_FILE:${program}>)
endforeach()
list(APPEND _tessaloom_strip_commands
  COMMAND ${CMAKE_STRIP} --strip-debug -o ${_tessaloom_stripped}/tessaloom-thumbnails.dll
          $<TARGET_FILE:tessaloom-thumbnails>)
set(_tessaloom_script ${PROJECT_SOURCE_DIR}/data/windows/installer.nsi)
add_custom_command(OUTPUT ${TESSALOOM_SETUP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_tessaloom_stripped}
  ${_tessaloom_strip_commands}
  COMMAND ${TESSALOOM_MAKENSIS} -V2 -DVERSION=${PROJECT_VERSION} -DPROGRAMS=${_tessaloom_stripped}
          -DICON=${PROJECT_BINARY_DIR}/src/app/tessaloom.ico -DSOURCE=${PROJECT_SOURCE_DIR}
          -DFILE_TYPES=${TESSALOOM_NSIS_FILE_TYPES} -DOUTFILE=${TESSALOOM_SETUP} ${_tessaloom_script}
  DEPENDS tessaloom tessaloom-cli tessaloom-thumbnailer tessaloom-thumbnails ${_tessaloom_script} ${TESSALOOM_NSIS_FILE_TYPES}
          ${PROJECT_SOURCE_DIR}/COPYING
  COMMENT "Making the installer tessaloom-${PROJECT_VERSION}-setup.exe"
  VERBATIM)
add_custom_target(tessaloom_installer ALL DEPENDS ${TESSALOOM_SETUP})
