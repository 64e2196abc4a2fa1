# Writes veradin-cli(1) from its template and the program's own help texts
# (the command list of `veradin-cli help`, then each command's --help), so
# that the manual lists every command and option the program takes.
#   cmake -DCLI=<veradin-cli> -DTEMPLATE=<.1.in> -DOUT=<.1>
#         -DPROJECT_VERSION=<v> -DVERADIN_RELEASE_DATE=<date>
#         -P MakeCliManPage.cmake

# Help text as roff lines for a no-fill block.
function(to_roff text out)
  string(REPLACE "\\" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "(^|\n)([.'])" "\\1\\\\&\\2" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

execute_process(COMMAND ${CLI} help OUTPUT_VARIABLE help RESULT_VARIABLE code)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "veradin-cli help failed (${code}): ${help}")
endif()
# The commands are the first words of the list's lines, indented by two.
string(REGEX MATCHALL "\n  [a-z]+[ ,]" lines "${help}")
set(COMMANDS "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^\n  ([a-z]+).$" "\\1" command "${line}")
  if(NOT command MATCHES "^(help|version)$")
    list(APPEND COMMANDS ${command})
  endif()
endforeach()
list(REMOVE_DUPLICATES COMMANDS)

set(common_header "Every command also takes:\n")
set(VERADIN_CLI_COMMANDS "")
set(VERADIN_CLI_COMMON_OPTIONS "")
foreach(command IN LISTS COMMANDS)
  execute_process(COMMAND ${CLI} ${command} --help OUTPUT_VARIABLE help RESULT_VARIABLE code)
  if(NOT code EQUAL 0 OR NOT help MATCHES "^Usage: veradin-cli ${command} ")
    message(FATAL_ERROR "veradin-cli ${command} --help failed (${code}): ${help}")
  endif()
  string(FIND "${help}" "${common_header}" common_at)
  if(common_at LESS 0)
    message(FATAL_ERROR "veradin-cli ${command} --help does not list the options of every command")
  endif()
  string(SUBSTRING "${help}" 0 ${common_at} own)
  string(LENGTH "${common_header}" header_length)
  math(EXPR common_from "${common_at} + ${header_length}")
  string(SUBSTRING "${help}" ${common_from} -1 common)
  to_roff("${own}" own)
  string(APPEND VERADIN_CLI_COMMANDS ".SS ${command}\n.nf\n${own}\n.fi\n")
  to_roff("${common}" common)
  set(VERADIN_CLI_COMMON_OPTIONS ".nf\n${common}\n.fi")
endforeach()
configure_file(${TEMPLATE} ${OUT} @ONLY)
