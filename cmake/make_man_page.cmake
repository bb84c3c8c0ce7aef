# SPDX-License-Identifier: GPL-3.0-or-later
# Writes one program's manual page with help2man, from the program's own
# --help and --version and a hand-written include (examples, exit status),
# then compresses it as Debian wants (gzip -9n: no name or time stored).
#   cmake -DHELP2MAN=... -DPROGRAM=... -DNAME=... -DINCLUDE=... -DOUTPUT=X.1
#         -DEPOCH_FILE=... [-DCOMMANDS=ON] -P make_man_page.cmake
# With COMMANDS, each command the program completes as its first word gets a
# section made from "PROGRAM COMMAND --help" (tessaloom-cli).
cmake_minimum_required(VERSION 3.25)

# The programs must speak without a display, and a forced processor-check
# failure in the builder's environment must not end up in the page.
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{CREATURES_CPUCHECK_FORCE_FAIL})
# A sanitizer build's leak report at exit would fail help2man.
set(ENV{ASAN_OPTIONS} "detect_leaks=0")
# help2man dates the page by SOURCE_DATE_EPOCH: the build's source date,
# not the day of the build.
file(READ "${EPOCH_FILE}" epoch)
string(STRIP "${epoch}" epoch)
set(ENV{SOURCE_DATE_EPOCH} "${epoch}")

function(run_help2man output)
  execute_process(COMMAND "${HELP2MAN}" --no-info --section=1 "--name=${NAME}" ${ARGN} "${PROGRAM}"
    OUTPUT_VARIABLE page ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR errors)
    message(FATAL_ERROR "help2man ${ARGN} ${PROGRAM} failed (${status}): ${errors}")
  endif()
  set(${output} "${page}" PARENT_SCOPE)
endfunction()

get_filename_component(program_name "${PROGRAM}" NAME)
set(includes "")
if(COMMANDS)
  execute_process(COMMAND "${PROGRAM}" --complete "" OUTPUT_VARIABLE answer RESULT_VARIABLE status)
  string(REPLACE "\n" ";" answer "${answer}")
  list(POP_FRONT answer kind)
  list(REMOVE_ITEM answer "")
  if(NOT status EQUAL 0 OR NOT kind STREQUAL "words" OR NOT answer)
    message(FATAL_ERROR "${program_name} --complete did not list its commands")
  endif()
  set(sections "[COMMANDS]\n")
  foreach(command IN LISTS answer)
    # The command's own page, cut down to its synopsis and description.
    run_help2man(page "--help-option=${command} --help")
    string(FIND "${page}" ".SH SYNOPSIS\n" start)
    if(start LESS 0)
      message(FATAL_ERROR "no synopsis in the page of ${program_name} ${command}")
    endif()
    math(EXPR start "${start} + 13")
    string(SUBSTRING "${page}" ${start} -1 body)
    string(REPLACE "\n.SH DESCRIPTION\n" "\n.PP\n" body "${body}")
    string(APPEND sections ".SS ${command}\n${body}\n")
  endforeach()
  get_filename_component(commands_include "${OUTPUT}.commands.h2m" ABSOLUTE)
  file(WRITE "${commands_include}" "${sections}")
  list(APPEND includes --include=${commands_include})
endif()
list(APPEND includes --include=${INCLUDE})

run_help2man(page ${includes})
file(WRITE "${OUTPUT}" "${page}")
execute_process(COMMAND gzip -9nf -k "${OUTPUT}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "gzip ${OUTPUT} failed")
endif()
