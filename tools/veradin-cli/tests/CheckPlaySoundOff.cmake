# veradin-cli play to the end of a short recording, and what it writes to
# standard error about the sound device. Without a device one line says that
# sound is off; with one, none does. Either way the sound libraries' probing
# (ALSA's and JACK's messages) stays off standard error, and the engine's own
# account of the failure is logged once (its log asked for with --verbose).
#   cmake -DCLI=<veradin-cli> -DFILE=<recording> -DDEVICE=none|capture
#         -P CheckPlaySoundOff.cmake

# Without --for and keys play exits with 0 only at the end of the recording,
# so the position ran on also without sound.
execute_process(COMMAND ${CLI} play ${FILE} --verbose RESULT_VARIABLE code OUTPUT_VARIABLE out
                ERROR_VARIABLE err TIMEOUT 60)
if(NOT code EQUAL 0)
  message(FATAL_ERROR "play failed (${code}): ${err}")
endif()

# count(<regex> <out>): the lines of standard error that match.
function(count regex out)
  string(REGEX MATCHALL "[^\n]*${regex}[^\n]*" lines "${err}")
  list(LENGTH lines n)
  set(${out} ${n} PARENT_SCOPE)
endfunction()

count("ALSA lib" alsa)
count("[Jj][Aa][Cc][Kk]" jack)
count("veradin-cli: sound is off" sound_off)
count("Failed to open audio output!" engine_failure)
if(DEVICE STREQUAL "none")
  set(expected 1)
else()
  set(expected 0)
endif()
if(NOT alsa EQUAL 0 OR NOT jack EQUAL 0 OR NOT sound_off EQUAL expected
   OR NOT engine_failure EQUAL expected)
  message(FATAL_ERROR "expected ${expected} sound-off line and ${expected} engine failure, "
    "no ALSA or JACK lines; got ${sound_off}, ${engine_failure}, ${alsa} and ${jack}:\n${err}")
endif()
