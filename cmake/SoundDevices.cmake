# Real PortAudio in tests without a sound card: each test gets a private ALSA
# configuration through HOME. "capture" points the default device at ALSA's
# file plugin (unpaced, every sample written to <dir>/out.raw as 32-bit
# floats); "none" points it at a card that does not exist.
#
# veradin_sound_environment(<name> capture|none <out_var>) sets <out_var> to the
# ENVIRONMENT list for set_tests_properties; the capture file is
# ${CMAKE_BINARY_DIR}/sound/<name>/out.raw. veradin_sanitizer_environment
# (<out_var>) gives the sanitizers' part of that list alone, for tests that
# bring their own sound device; VERADIN_SOUND_SANITIZER_ENVIRONMENT is that
# part for the engine's tests.
#
# ALSA's, PulseAudio's and JACK's libraries are not instrumented:
# LeakSanitizer reports what their plugins keep past unloading and
# ThreadSanitizer misreads their locking, so both are told to leave those
# libraries' frames alone; the engine's own memory and threads are checked by
# every test. VERADIN_LEAK_CHECK holds the LeakSanitizer options in force
# where a test is added: the sound libraries' suppressions, or for the desktop
# program's tests VERADIN_DESKTOP_LEAK_CHECK, which adds what Qt's platform
# plugin and the virtual display's libraries keep.
set(sound_suppressions ${CMAKE_SOURCE_DIR}/tests/support/sound-libraries.lsan.supp)
set(VERADIN_LEAK_CHECK "suppressions=${sound_suppressions}:print_suppressions=0")
# LeakSanitizer reads one file: the desktop program's is both lists in one.
set(desktop_suppressions ${CMAKE_BINARY_DIR}/sanitizers/desktop-program.lsan.supp)
set(leak_lists ${sound_suppressions} ${CMAKE_SOURCE_DIR}/tests/support/desktop-libraries.lsan.supp)
set(text "")
foreach(list IN LISTS leak_lists)
  file(READ ${list} part)
  string(APPEND text "${part}")
endforeach()
file(WRITE ${desktop_suppressions} "${text}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${leak_lists})
set(VERADIN_DESKTOP_LEAK_CHECK
  "suppressions=${desktop_suppressions}:print_suppressions=0")
unset(sound_suppressions)
unset(desktop_suppressions)
unset(leak_lists)
unset(text)
unset(part)

function(veradin_sanitizer_environment out_var)
  set(${out_var}
    "JACK_NO_START_SERVER=1;LSAN_OPTIONS=${VERADIN_LEAK_CHECK};TSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/support/sound-libraries.tsan.supp"
    PARENT_SCOPE)
endfunction()
veradin_sanitizer_environment(VERADIN_SOUND_SANITIZER_ENVIRONMENT)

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
  veradin_sanitizer_environment(sanitizers)
  set(${out_var} "HOME=${dir};VERADIN_CAPTURE_FILE=${dir}/out.raw;${sanitizers}" PARENT_SCOPE)
endfunction()
