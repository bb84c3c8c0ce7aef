# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the build's source date (seconds since 1970, UTC) for everything that
# records a date: the manual pages, the package changelog and the package's
# file times. SOURCE_DATE_EPOCH when set, else the date of the checkout's last
# commit, else (a source tree without git) the day of the newest release in
# NEWS.md. The file is rewritten only when the date changes, so what depends
# on it is remade only then.
#   cmake -DSOURCE_DIR=... -DNEWS=NEWS.md -DOUTPUT=source-date-epoch -P source_date_epoch.cmake
cmake_minimum_required(VERSION 3.25)

set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
  find_program(GIT git)
  if(GIT)
    execute_process(COMMAND "${GIT}" -C "${SOURCE_DIR}" log -1 --format=%ct
      OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0)
      set(epoch "")
    endif()
  endif()
endif()
if(epoch STREQUAL "")
  include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)
  tessaloom_read_news("${NEWS}")
  execute_process(COMMAND date -u -d "${NEWS_1_DATE} 00:00:00 UTC" +%s
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH is '${epoch}', not a number of seconds")
endif()

set(old "")
if(EXISTS "${OUTPUT}")
  file(READ "${OUTPUT}" old)
endif()
if(NOT old STREQUAL "${epoch}\n")
  file(WRITE "${OUTPUT}" "${epoch}\n")
endif()
