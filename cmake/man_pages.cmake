# SPDX-License-Identifier: GPL-3.0-or-later
# Manual pages for the three programs, made at build time by help2man from
# each program's --help and --version (so they never drift from the options)
# and a short hand-written part in data/man/NAME.h2m.
include(GNUInstallDirs)

find_program(TESSALOOM_HELP2MAN help2man)
if(NOT TESSALOOM_HELP2MAN)
  message(FATAL_ERROR "help2man not found: it makes the manual pages (scripts/deps.sh --runtime installs it); "
                      "-DTESSALOOM_MAN_PAGES=OFF builds without them")
endif()

set(_tessaloom_man_names
  tessaloom "edit and convert the sprites and backgrounds of the Creatures games"
  tessaloom-thumbnailer "make file-manager thumbnails of Creatures sprites and backgrounds")
if(TARGET tessaloom-cli)
  list(APPEND _tessaloom_man_names
    tessaloom-cli "convert, inspect, export and recolour Creatures sprites from the command line")
endif()

set(_tessaloom_man_pages "")
while(_tessaloom_man_names)
  list(POP_FRONT _tessaloom_man_names program summary)
  set(page ${PROJECT_BINARY_DIR}/man/${program}.1)
  set(include ${PROJECT_SOURCE_DIR}/data/man/${program}.h2m)
  set(commands OFF)
  if(program STREQUAL "tessaloom-cli")
    set(commands ON)
  endif()
  add_custom_command(OUTPUT ${page} ${page}.gz
    COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${TESSALOOM_HELP2MAN} -DPROGRAM=$<TARGET_FILE:${program}>
            "-DNAME=${summary}" -DINCLUDE=${include} -DOUTPUT=${page} -DCOMMANDS=${commands}
            -DEPOCH_FILE=${TESSALOOM_SOURCE_DATE_EPOCH} -P ${PROJECT_SOURCE_DIR}/cmake/make_man_page.cmake
    DEPENDS ${program} ${include} ${PROJECT_SOURCE_DIR}/cmake/make_man_page.cmake
            ${TESSALOOM_SOURCE_DATE_EPOCH} tessaloom_source_date_epoch
    COMMENT "Writing the manual page ${program}(1)"
    VERBATIM)
  list(APPEND _tessaloom_man_pages ${page}.gz)
endwhile()
add_custom_target(tessaloom_man_pages ALL DEPENDS ${_tessaloom_man_pages})
install(FILES ${_tessaloom_man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
