# veradin_qt_test(<name> <sources>...): a Qt Test program linked with the
# program's core library, run as the CTest test app.<name> with label "app",
# on the offscreen platform and with its own configuration, data and runtime
# directories so that no test sees another's or the user's files.
find_program(PDFTOTEXT pdftotext REQUIRED)
set(VERADIN_QT_TEST_SUPPORT_DIR ${CMAKE_CURRENT_LIST_DIR} CACHE INTERNAL "")

function(veradin_qt_test name)
  # Imported targets are seen only in the directory that finds them.
  find_package(Qt5 5.15 REQUIRED COMPONENTS Test)
  add_executable(${name} ${ARGN})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_include_directories(${name} PRIVATE ${VERADIN_QT_TEST_SUPPORT_DIR})
  target_link_libraries(${name} PRIVATE veradin-gui-core Qt5::Test)
  target_compile_definitions(${name} PRIVATE PDFTOTEXT="${PDFTOTEXT}")
  set(home ${CMAKE_CURRENT_BINARY_DIR}/home/${name})
  file(MAKE_DIRECTORY ${home}/config ${home}/data ${home}/runtime)
  file(CHMOD ${home}/runtime PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  add_test(NAME app.${name} COMMAND ${name})
  set_tests_properties(app.${name} PROPERTIES LABELS app TIMEOUT 120 ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_RUNTIME_DIR=${home}/runtime")
endfunction()
