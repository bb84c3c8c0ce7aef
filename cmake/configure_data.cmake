# SPDX-License-Identifier: GPL-3.0-or-later
# Writes one data file from its template at build time: @VARIABLE@s are the
# format lists written from the registry (tessaloom-format-lists), the
# releases of NEWS.md as metainfo <release> elements, and the project's
# version and addresses. The install-time placeholders of the desktop and
# thumbnailer entries (the programs' paths) are left for the install.
#   cmake -DLISTS=format_lists.cmake -DNEWS=NEWS.md -DTEMPLATE=X.in -DOUTPUT=X
#         -DPROJECT_VERSION=... -DPROJECT_HOMEPAGE_URL=... -DTESSALOOM_ISSUES_URL=... -P configure_data.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/news.cmake)
include("${LISTS}")

function(xml_escaped output text)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  set(${output} "${text}" PARENT_SCOPE)
endfunction()

tessaloom_read_news("${NEWS}")
set(TESSALOOM_METAINFO_RELEASES "")
foreach(i RANGE 1 ${NEWS_COUNT})
  string(APPEND TESSALOOM_METAINFO_RELEASES
    "    <release version=\"${NEWS_${i}_VERSION}\" date=\"${NEWS_${i}_DATE}\">\n"
    "      <description>\n"
    "        <ul>\n")
  foreach(j RANGE 1 ${NEWS_${i}_ITEMS})
    xml_escaped(item "${NEWS_${i}_ITEM_${j}}")
    string(APPEND TESSALOOM_METAINFO_RELEASES "          <li>${item}</li>\n")
  endforeach()
  string(APPEND TESSALOOM_METAINFO_RELEASES
    "        </ul>\n"
    "      </description>\n"
    "    </release>\n")
endforeach()
string(REGEX REPLACE "\n$" "" TESSALOOM_METAINFO_RELEASES "${TESSALOOM_METAINFO_RELEASES}")

set(TESSALOOM_EXEC "@TESSALOOM_EXEC@")
set(TESSALOOM_THUMBNAILER_EXEC "@TESSALOOM_THUMBNAILER_EXEC@")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
