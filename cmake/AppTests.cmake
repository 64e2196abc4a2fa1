# Tests of the desktop program. Each runs with its own XDG data, config and
# runtime directories and a private ALSA device; tests that render run in a
# virtual X display with Mesa's software OpenGL, the others on Qt's offscreen
# platform.
#
# veradin_add_app_test(<name> SOURCES <files>... [PART <target>] [LIBRARIES <libs>...]
#                      [DISPLAY] [SOUND capture|none|paced] [FIXTURES] [TIMEOUT <s>])
# builds a Qt Test executable linked with the program's part it tests (PART,
# one folder's library such as veradin-gui-annotations; the whole core
# library by default) and adds it as the CTest test app.<name> with label app. SOUND paced plays into a private
# PulseAudio null sink that consumes sound in real time, for tests that check
# positions.
set(VERADIN_APP_TEST_WRAPPER ${CMAKE_CURRENT_LIST_DIR}/../app/tests/private-dirs.sh)

# VERADIN_DISPLAY_PROGRAM_PREFIX goes before a program that renders with
# Mesa. In AddressSanitizer builds it keeps Mesa's software driver loaded to
# the end: Qt unloads it at exit before LeakSanitizer looks, and the memory
# that only the driver's own globals point to would then seem lost. The
# sanitizer runtime has to come first among preloaded libraries.
set(VERADIN_DISPLAY_PROGRAM_PREFIX "")
if(VERADIN_SANITIZE STREQUAL "address")
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libasan.so
    OUTPUT_VARIABLE asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
  find_file(MESA_SOFTWARE_DRIVER swrast_dri.so
    PATHS /usr/lib/${CMAKE_LIBRARY_ARCHITECTURE}/dri REQUIRED NO_DEFAULT_PATH)
  set(VERADIN_DISPLAY_PROGRAM_PREFIX env "LD_PRELOAD=${asan_runtime} ${MESA_SOFTWARE_DRIVER}")
endif()

function(veradin_add_app_test name)
  cmake_parse_arguments(ARG "DISPLAY;FIXTURES" "SOUND;TIMEOUT;PART" "SOURCES;LIBRARIES" ${ARGN})
  if(NOT ARG_PART)
    set(ARG_PART veradin-gui-core)
  endif()
  add_executable(app-${name}-test ${ARG_SOURCES})
  set_target_properties(app-${name}-test PROPERTIES AUTOMOC ON)
  target_link_libraries(app-${name}-test PRIVATE ${ARG_PART} Qt5::Test ${ARG_LIBRARIES})
  target_compile_definitions(app-${name}-test PRIVATE
    VERADIN_FIXTURE_DIR="${CMAKE_BINARY_DIR}/fixtures"
    VERADIN_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    VERADIN_BINARY_DIR="${CMAKE_BINARY_DIR}")

  set(command ${VERADIN_APP_TEST_WRAPPER})
  set(environment "")
  if(ARG_SOUND STREQUAL "paced")
    list(APPEND command ${PROJECT_SOURCE_DIR}/tests/support/with-pulseaudio.sh)
  endif()
  if(ARG_DISPLAY)
    list(APPEND command xvfb-run -a -s "-screen 0 1280x800x24" ${VERADIN_DISPLAY_PROGRAM_PREFIX})
  else()
    list(APPEND environment "QT_QPA_PLATFORM=offscreen")
  endif()
  if(NOT ARG_SOUND)
    set(ARG_SOUND none)
  endif()
  if(ARG_SOUND STREQUAL "paced")
    veradin_sanitizer_environment(sound_environment)
  else()
    veradin_sound_environment(app-${name} ${ARG_SOUND} sound_environment)
  endif()
  list(APPEND environment ${sound_environment})
  add_test(NAME app.${name} COMMAND ${command} $<TARGET_FILE:app-${name}-test>)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set_tests_properties(app.${name} PROPERTIES LABELS app TIMEOUT ${ARG_TIMEOUT}
    ENVIRONMENT "${environment}")
  if(ARG_FIXTURES)
    set_tests_properties(app.${name} PROPERTIES FIXTURES_REQUIRED recordings)
  endif()
endfunction()
