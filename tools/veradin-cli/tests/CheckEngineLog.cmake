# Where veradin-cli puts the engine's log: nowhere by default, standard
# error with --verbose, a file with --log FILE; the program's own messages
# stay on standard error either way. Runs without a sound device.
#   cmake -DCLI=<veradin-cli> -DFILE=<recording> -DOUT=<directory>
#         -P CheckEngineLog.cmake

file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
set(engine_line " :: \\[(INFO   |WARNING|ERROR  )\\] :: ")

# run(<expected exit code> <args>...): sets err.
function(run expected)
  execute_process(COMMAND ${CLI} ${ARGN} RESULT_VARIABLE code OUTPUT_QUIET ERROR_VARIABLE err
                  TIMEOUT 60)
  if(NOT code EQUAL expected)
    message(FATAL_ERROR "veradin-cli ${ARGN}: exit ${code}, not ${expected}: ${err}")
  endif()
  set(err "${err}" PARENT_SCOPE)
endfunction()

# expect(<what> <regex> <text> [NOT]): the text matches, or with NOT does not.
function(expect what regex text)
  if(ARGN STREQUAL "NOT")
    if(text MATCHES "${regex}")
      message(FATAL_ERROR "${what} should not match '${regex}':\n${text}")
    endif()
  elseif(NOT text MATCHES "${regex}")
    message(FATAL_ERROR "${what} should match '${regex}':\n${text}")
  endif()
endfunction()

# Quiet: info and render say nothing; play only that the sound is off.
run(0 info ${FILE})
expect("info's standard error" "^$" "${err}")
run(0 render ${FILE} -o ${OUT}/quiet.wav --to 500)
expect("render's standard error" "^$" "${err}")
run(0 play ${FILE} --for 300)
expect("play's standard error" "^veradin-cli: sound is off: no sound device could be opened\n$"
       "${err}")

# --verbose: the engine's lines on standard error, the program's own too.
run(0 info ${FILE} --verbose)
expect("info --verbose" "${engine_line}" "${err}")
run(0 play ${FILE} --for 300 --verbose)
expect("play --verbose" "${engine_line}.*Successfully opened file" "${err}")
expect("play --verbose" "veradin-cli: sound is off" "${err}")

# --log FILE: the engine's lines in the file alone.
run(0 play ${FILE} --for 300 --log ${OUT}/play.log)
expect("play --log's standard error" "${engine_line}" "${err}" NOT)
file(READ ${OUT}/play.log log)
expect("play's log file" "${engine_line}.*Failed to open audio output!" "${log}")
expect("play's log file" "${engine_line}.*Successfully opened file" "${log}")
run(0 render ${FILE} -o ${OUT}/logged.wav --to 500 --log ${OUT}/render.log)
expect("render --log's standard error" "^$" "${err}")
file(READ ${OUT}/render.log log)
expect("render's log file" "${engine_line}" "${log}")

# A log that cannot be written is refused before anything runs.
run(2 info ${FILE} --log ${OUT}/missing/engine.log)
expect("info --log into a missing directory"
       "^veradin-cli info: cannot write the log '.*/missing/engine.log': No such file or directory\n"
       "${err}")
