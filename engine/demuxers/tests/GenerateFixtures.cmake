# Recordings only the demuxer tests need, made with the generator.
file(MAKE_DIRECTORY ${OUT})
foreach(entry IN ITEMS
    "theora-start-2s.ogg|--audio;none;--video;theora;--start;2"
    "vorbis-lost-page.ogg|--audio;vorbis;--page-size;500;--drop-page;3"
    "two-hours.ogg|--audio;opus;--video;theora;--duration;7200;--loop;4")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(SUBLIST parts 1 -1 arguments)
  if(NOT EXISTS ${OUT}/${name})
    execute_process(COMMAND ${GENERATOR} ${arguments} ${OUT}/${name}.part COMMAND_ERROR_IS_FATAL ANY)
    file(RENAME ${OUT}/${name}.part ${OUT}/${name})
  endif()
endforeach()
