# The button icons: Material Design glyphs from the npm packages pinned in
# package-lock.json (installed by scripts/install-deps.sh), each written as a
# white and a black 48 px drawing "img/ic_<name>_<colour>_48px.svg". Sets
# VERADIN_ICON_FILES (the drawings) and VERADIN_ICON_QRC (their qrc entries).
set(_modules ${CMAKE_CURRENT_LIST_DIR}/node_modules)
set(_google ${_modules}/@material-design-icons/svg/filled)
set(_community ${_modules}/@mdi/svg/svg)
if(NOT EXISTS ${_google} OR NOT EXISTS ${_community})
  message(FATAL_ERROR "The icon packages are missing: run scripts/install-deps.sh "
                      "(npm ci in ${CMAKE_CURRENT_LIST_DIR})")
endif()

# name in the program = glyph file; file_plus has no black variant.
set(_icons
  fast_rewind=${_google}/fast_rewind.svg
  stop=${_google}/stop.svg
  pause=${_google}/pause.svg
  play_arrow=${_google}/play_arrow.svg
  fast_forward=${_google}/fast_forward.svg
  volume_up=${_google}/volume_up.svg
  volume_off=${_google}/volume_off.svg
  tune=${_google}/tune.svg
  add_box=${_google}/add_box.svg
  filter_list=${_google}/filter_list.svg
  close=${_google}/close.svg
  edit=${_google}/edit.svg
  visibility=${_google}/visibility.svg
  visibility_off=${_google}/visibility_off.svg
  expand_more=${_google}/expand_more.svg
  expand_less=${_google}/expand_less.svg
  file_video=${_community}/file-video.svg
  file_document=${_community}/file-document.svg
  file_plus=${_community}/file-plus.svg
  file_xml=${_community}/file-xml-box.svg)

set(VERADIN_ICON_FILES)
set(VERADIN_ICON_QRC "")
foreach(_entry IN LISTS _icons)
  string(REGEX MATCH "^[^=]+" _name "${_entry}")
  string(REGEX REPLACE "^[^=]+=" "" _glyph "${_entry}")
  set(_colours "white=#ffffff")
  if(NOT _name STREQUAL "file_plus")
    list(APPEND _colours "black=#000000")
  endif()
  foreach(_colour IN LISTS _colours)
    string(REGEX MATCH "^[^=]+" _colour_name "${_colour}")
    string(REGEX REPLACE "^[^=]+=" "" _fill "${_colour}")
    set(_file ic_${_name}_${_colour_name}_48px.svg)
    set(_out ${CMAKE_CURRENT_BINARY_DIR}/img/${_file})
    add_custom_command(OUTPUT ${_out}
      COMMAND ${CMAKE_COMMAND} -DIN=${_glyph} -DOUT=${_out} -DFILL=${_fill}
              -P ${CMAKE_CURRENT_LIST_DIR}/ColourIcon.cmake
      DEPENDS ${_glyph} ${CMAKE_CURRENT_LIST_DIR}/ColourIcon.cmake
      COMMENT "Colouring icon ${_file}")
    list(APPEND VERADIN_ICON_FILES ${_out})
    string(APPEND VERADIN_ICON_QRC "        <file alias=\"img/${_file}\">${_out}</file>\n")
  endforeach()
endforeach()
