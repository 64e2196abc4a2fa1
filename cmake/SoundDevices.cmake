# Real PortAudio in tests without a sound card: each test gets a private ALSA
# configuration through HOME. "capture" points the default device at ALSA's
# file plugin (unpaced, every sample written to <dir>/out.raw as 32-bit
# floats); "none" points it at a card that does not exist.
#
# veradin_sound_environment(<name> capture|none <out_var>) sets <out_var> to the
# ENVIRONMENT list for set_tests_properties; the capture file is
# ${CMAKE_BINARY_DIR}/sound/<name>/out.raw.
# ALSA's, PulseAudio's and JACK's libraries are not instrumented: LeakSanitizer
# reports what their plugins keep past unloading and ThreadSanitizer misreads
# their locking, so both are told to leave those libraries alone; the engine's
# own memory and threads are checked by every test.
set(VERADIN_SOUND_SANITIZER_ENVIRONMENT
  "JACK_NO_START_SERVER=1;ASAN_OPTIONS=detect_leaks=0;TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/sound-libraries.tsan.supp")

function(veradin_sound_environment name kind out_var)
  set(dir ${CMAKE_BINARY_DIR}/sound/${name})
  if(kind STREQUAL "capture")
    file(WRITE ${dir}/.asoundrc
      "pcm.!default {\n  type file\n  slave.pcm \"null\"\n  file \"${dir}/out.raw\"\n  format \"raw\"\n}\n")
  elseif(kind STREQUAL "none")
    file(WRITE ${dir}/.asoundrc
      "pcm.!default {\n  type hw\n  card 99\n}\nctl.!default {\n  type hw\n  card 99\n}\n")
  else()
    message(FATAL_ERROR "unknown sound device kind '${kind}'")
  endif()
  set(${out_var} "HOME=${dir};VERADIN_CAPTURE_FILE=${dir}/out.raw;${VERADIN_SOUND_SANITIZER_ENVIRONMENT}" PARENT_SCOPE)
endfunction()
