# Writes a copy of a 24-unit Material Design glyph drawn 48 x 48 px in one
# colour: cmake -DIN=glyph.svg -DOUT=icon.svg -DFILL=#ffffff -P ColourIcon.cmake
file(READ "${IN}" svg)
string(REGEX MATCH "<svg[^>]*>" tag "${svg}")
if(NOT tag OR NOT tag MATCHES "viewBox=\"0 0 24 24\"")
  message(FATAL_ERROR "${IN}: not a glyph with a 24-unit view box")
endif()
string(REGEX REPLACE " (width|height|fill)=\"[^\"]*\"" "" coloured "${tag}")
string(REPLACE "<svg" "<svg width=\"48\" height=\"48\" fill=\"${FILL}\"" coloured "${coloured}")
string(REPLACE "${tag}" "${coloured}" svg "${svg}")
file(WRITE "${OUT}" "${svg}")
