# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the package's changelog (Debian's format, gzip -9n) from the release
# notes in NEWS.md, so the notes are written once; and refuses a project
# version that has no section there. The newest entry is the package's
# version with its Debian revision, dated by SOURCE_DATE_EPOCH (the build's
# source date); older ones carry their first revision and their release day.
#   cmake -DNEWS=NEWS.md -DVERSION=1.2.3 -DREVISION=1 -DDISTRIBUTION=bookworm
#         -DMAINTAINER=... -DEPOCH_FILE=... -DOUTPUT=changelog.Debian.gz -P make_changelog.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)

function(rfc2822 output when)
  execute_process(COMMAND date -u -R -d "${when}"
    OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NEWS}: no valid date '${when}'")
  endif()
  set(${output} "${stamp}" PARENT_SCOPE)
endfunction()

tessaloom_read_news("${NEWS}")
if(NOT NEWS_1_VERSION STREQUAL VERSION)
  message(FATAL_ERROR "${NEWS}: the newest release is '${NEWS_1_VERSION}', the project is ${VERSION}: "
                      "add a section '## ${VERSION} (YYYY-MM-DD)' at the top")
endif()
file(READ "${EPOCH_FILE}" epoch)
string(STRIP "${epoch}" epoch)

set(changelog "")
foreach(i RANGE 1 ${NEWS_COUNT})
  if(i EQUAL 1)
    set(revision ${REVISION})
    rfc2822(stamp "@${epoch}")
  else()
    set(revision 1)
    rfc2822(stamp "${NEWS_${i}_DATE} 00:00:00 UTC")
  endif()
  string(APPEND changelog "tessaloom (${NEWS_${i}_VERSION}-${revision}) ${DISTRIBUTION}; urgency=medium\n\n")
  foreach(j RANGE 1 ${NEWS_${i}_ITEMS})
    # "  * text" before column 80, continued under the text.
    tessaloom_wrap(item "${NEWS_${i}_ITEM_${j}}" 79 "  *" "   ")
    string(APPEND changelog "${item}")
  endforeach()
  string(APPEND changelog "\n -- ${MAINTAINER}  ${stamp}\n\n")
endforeach()

string(REGEX REPLACE "\n\n$" "\n" changelog "${changelog}")
string(REGEX REPLACE "\\.gz$" "" plain "${OUTPUT}")
file(WRITE "${plain}" "${changelog}")
execute_process(COMMAND gzip -9nf -k "${plain}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${plain} failed")
endif()
