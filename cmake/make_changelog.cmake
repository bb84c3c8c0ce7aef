# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the package's changelog (Debian's format, gzip -9n) from the release
# notes in the AppStream metainfo, so the notes are written once; and refuses
# a project version that has no release entry there.
#   cmake -DXMLLINT=... -DMETAINFO=... -DVERSION=... -DMAINTAINER=... -DOUTPUT=changelog.gz
#         -P make_changelog.cmake
cmake_minimum_required(VERSION 3.25)

function(xpath output expression)
  execute_process(COMMAND "${XMLLINT}" --xpath "${expression}" "${METAINFO}"
    OUTPUT_VARIABLE value RESULT_VARIABLE status ERROR_VARIABLE errors)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${METAINFO}: ${expression}: ${errors}")
  endif()
  string(STRIP "${value}" value)
  set(${output} "${value}" PARENT_SCOPE)
endfunction()

# "  * text" wrapped before column 80, continued under the text.
function(wrap_item output text)
  string(REGEX REPLACE "[ \t\r\n]+" ";" words "${text}")
  set(result "")
  set(line "  *")
  foreach(word IN LISTS words)
    string(LENGTH "${line} ${word}" length)
    if(length GREATER 79 AND NOT line STREQUAL "  *" AND NOT line STREQUAL "   ")
      string(APPEND result "${line}\n")
      set(line "   ")
    endif()
    string(APPEND line " ${word}")
  endforeach()
  set(${output} "${result}${line}\n" PARENT_SCOPE)
endfunction()

set(releases "/component/releases/release")
xpath(count "count(${releases})")
xpath(newest "string(${releases}[1]/@version)")
if(count EQUAL 0 OR NOT newest STREQUAL VERSION)
  message(FATAL_ERROR "${METAINFO}: the newest release is '${newest}', the project is ${VERSION}: "
                      "add a <release> entry for ${VERSION} at the top of <releases>")
endif()

set(changelog "")
foreach(i RANGE 1 ${count})
  xpath(version "string(${releases}[${i}]/@version)")
  xpath(date "string(${releases}[${i}]/@date)")
  execute_process(COMMAND date -u -R -d "${date} 00:00:00 UTC"
    OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${METAINFO}: release ${version} has no valid date '${date}'")
  endif()
  string(APPEND changelog "tessaloom (${version}) unstable; urgency=medium\n\n")
  set(notes "${releases}[${i}]/description//*[self::p or self::li]")
  xpath(items "count(${notes})")
  if(items EQUAL 0)
    string(APPEND changelog "  * Release ${version}.\n")
  else()
    foreach(j RANGE 1 ${items})
      xpath(text "normalize-space((${notes})[${j}])")
      wrap_item(item "${text}")
      string(APPEND changelog "${item}")
    endforeach()
  endif()
  string(APPEND changelog "\n -- ${MAINTAINER}  ${stamp}\n\n")
endforeach()

string(REGEX REPLACE "\n\n$" "\n" changelog "${changelog}")
string(REGEX REPLACE "\\.gz$" "" plain "${OUTPUT}")
file(WRITE "${plain}" "${changelog}")
execute_process(COMMAND gzip -9nf -k "${plain}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${plain} failed")
endif()
