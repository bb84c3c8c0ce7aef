# SPDX-License-Identifier: GPL-3.0-or-later
# The data files the install, the package and the Windows installer carry,
# written at build time in BUILD/data: the format lists come from the format
# registry (through tessaloom-format-lists, built on the core), the releases
# from NEWS.md, so neither can drift from the programs. Also the build's source date
# (BUILD/source-date-epoch), which dates the manual pages, the changelog and
# the package's files.
set(TESSALOOM_DATA_DIR ${PROJECT_BINARY_DIR}/data)
set(TESSALOOM_FORMAT_LISTS ${TESSALOOM_DATA_DIR}/format_lists.cmake)
set(TESSALOOM_NEWS ${PROJECT_SOURCE_DIR}/NEWS.md)
set(TESSALOOM_METAINFO ${TESSALOOM_DATA_DIR}/tessaloom.metainfo.xml)
set(TESSALOOM_MIME_PACKAGE ${TESSALOOM_DATA_DIR}/tessaloom-mime.xml)
set(TESSALOOM_DESKTOP_TEMPLATE ${TESSALOOM_DATA_DIR}/org.orvalde.tessaloom.desktop.in)
set(TESSALOOM_THUMBNAILER_TEMPLATE ${TESSALOOM_DATA_DIR}/tessaloom.thumbnailer.in)
set(TESSALOOM_NSIS_FILE_TYPES ${TESSALOOM_DATA_DIR}/tessaloom-file-types.nsh)
set(TESSALOOM_SOURCE_DATE_EPOCH ${PROJECT_BINARY_DIR}/source-date-epoch)
file(MAKE_DIRECTORY ${TESSALOOM_DATA_DIR})

# A sanitizer build's leak report at exit would fail the step.
add_custom_command(OUTPUT ${TESSALOOM_FORMAT_LISTS}
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:tessaloom-format-lists> ${TESSALOOM_FORMAT_LISTS}
  DEPENDS tessaloom-format-lists
  COMMENT "Writing the format lists of the data files from the format registry"
  VERBATIM)

set(_tessaloom_data_files "")
foreach(name tessaloom.metainfo.xml tessaloom-mime.xml org.orvalde.tessaloom.desktop.in tessaloom.thumbnailer.in
             tessaloom-file-types.nsh)
  set(template ${PROJECT_SOURCE_DIR}/data/${name})
  if(NOT name MATCHES "\\.in$")
    set(template ${template}.in)
  endif()
  add_custom_command(OUTPUT ${TESSALOOM_DATA_DIR}/${name}
    COMMAND ${CMAKE_COMMAND} -DLISTS=${TESSALOOM_FORMAT_LISTS} -DNEWS=${TESSALOOM_NEWS}
            -DTEMPLATE=${template} -DOUTPUT=${TESSALOOM_DATA_DIR}/${name}
            -DPROJECT_VERSION=${PROJECT_VERSION} -DPROJECT_HOMEPAGE_URL=${PROJECT_HOMEPAGE_URL}
            -DTESSALOOM_ISSUES_URL=${TESSALOOM_ISSUES_URL}
            -DTESSALOOM_THUMBNAIL_PROVIDER_CLSID=${TESSALOOM_THUMBNAIL_PROVIDER_CLSID}
            -P ${PROJECT_SOURCE_DIR}/cmake/configure_data.cmake
    DEPENDS ${template} ${TESSALOOM_FORMAT_LISTS} ${TESSALOOM_NEWS}
            ${PROJECT_SOURCE_DIR}/cmake/configure_data.cmake ${PROJECT_SOURCE_DIR}/cmake/news.cmake
    COMMENT "Writing data/${name}"
    VERBATIM)
  list(APPEND _tessaloom_data_files ${TESSALOOM_DATA_DIR}/${name})
endforeach()
add_custom_target(tessaloom_data_files ALL DEPENDS ${_tessaloom_data_files})

# Looked at on every build; the file changes only with the date.
add_custom_target(tessaloom_source_date_epoch ALL
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DNEWS=${TESSALOOM_NEWS}
          -DOUTPUT=${TESSALOOM_SOURCE_DATE_EPOCH} -P ${PROJECT_SOURCE_DIR}/cmake/source_date_epoch.cmake
  BYPRODUCTS ${TESSALOOM_SOURCE_DATE_EPOCH}
  COMMENT "Finding the source date"
  VERBATIM)

# The tests that read these files.
foreach(test test_formats_registry test_cli)
  if(TARGET ${test})
    add_dependencies(${test} tessaloom_data_files)
  endif()
endforeach()
