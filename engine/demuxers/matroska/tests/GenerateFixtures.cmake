# Matroska files only the demuxer tests need: generator variants with other
# frame rates, and files that ffmpeg and mkvmerge write from the generator's
# Ogg recordings (independent muxers; small track UIDs).
file(MAKE_DIRECTORY ${OUT})

function(make name)
  if(NOT EXISTS ${OUT}/${name})
    execute_process(COMMAND ${ARGN} COMMAND_ERROR_IS_FATAL ANY OUTPUT_QUIET ERROR_QUIET)
    file(RENAME ${OUT}/part-${name} ${OUT}/${name})
  endif()
endfunction()

foreach(entry IN ITEMS
    "vp8-fps-30000-1001.mkv|--fps;30000/1001"
    "vp8-fps-24000-1001.mkv|--fps;24000/1001"
    "vp8-fps-50.mkv|--fps;50"
    "vp8-fps-100-3.mkv|--fps;100/3")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(SUBLIST parts 1 -1 arguments)
  make(${name} ${GENERATOR} --audio none --video vp8 --duration 1 ${arguments} ${OUT}/part-${name})
endforeach()
# Audio only, with the 13 channel names.
make(vorbis-13ch.mka ${GENERATOR} --audio vorbis --channels 13 ${OUT}/part-vorbis-13ch.mka)
make(opus-13ch.webm ${GENERATOR} --audio opus --channels 13 ${OUT}/part-opus-13ch.webm)

set(ffmpeg ffmpeg -nostdin -y -v error)
foreach(entry IN ITEMS
    "ffmpeg-vorbis-theora.mkv|theora-160x120.ogg"
    "ffmpeg-vorbis-vp8.webm|vp8-160x120.ogg"
    "ffmpeg-opus-dirac.mkv|dirac-160x120-frame-granules.ogg"
    "ffmpeg-opus.webm|opus-mono.ogg"
    "ffmpeg-vorbis-13ch.mka|vorbis-13ch.ogg")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 source)
  make(${name} ${ffmpeg} -i ${FIXTURES}/${source} -c copy -fflags +bitexact ${OUT}/part-${name})
endforeach()
# The channel tags of the Ogg file become SimpleTags aimed at the track.
make(ffmpeg-pcm.mkv ${ffmpeg} -i ${FIXTURES}/vorbis-mono.ogg -c:a pcm_f32le -fflags +bitexact
  ${OUT}/part-ffmpeg-pcm.mkv)

set(mkvmerge mkvmerge -q --engage no_variable_data --disable-lacing)
foreach(entry IN ITEMS
    "mkvmerge-vorbis-theora.mkv|theora-160x120.ogg|--disable-lacing"
    "mkvmerge-opus.webm|opus-mono.ogg|-w")
  string(REPLACE "|" ";" parts "${entry}")
  list(GET parts 0 name)
  list(GET parts 1 source)
  list(GET parts 2 option)
  make(${name} ${mkvmerge} ${option} -o ${OUT}/part-${name} ${FIXTURES}/${source})
endforeach()
