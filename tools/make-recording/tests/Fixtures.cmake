# The fixture recordings. Default content: 2 s; audio tones per channel and a marker each
# second; 160x120 pictures at 25 fps showing their index. See README.md for what each is for.

set(V160 160,120,25/1)

# --- Ogg: one file per codec mapping ---------------------------------------------------------
veradin_add_recording(speex-mono.ogg ARGS --audio speex
  CHECK --duration 2 --audio speex,16000,1 --tones)
veradin_add_recording(speex-narrowband-8k.ogg ARGS --audio speex --rate 8000
  CHECK --duration 2 --audio speex,8000,1 --tones)
veradin_add_recording(speex-ultrawideband-32k.ogg ARGS --audio speex --rate 32000
  CHECK --duration 2 --audio speex,32000,1 --tones)
veradin_add_recording(speex-courtroom-13ch.ogg ARGS --audio speex --channels 13
  CHECK --duration 2 --audio speex,16000,1 --no-decode --courtroom-speex 13)
veradin_add_recording(speex-courtroom-13ch-serial2.ogg ARGS --audio speex --channels 13 --audio-id 2
  CHECK --duration 2 --audio speex,16000,1 --no-decode --courtroom-speex 13)
veradin_add_recording(vorbis-mono.ogg ARGS --audio vorbis
  CHECK --duration 2 --audio vorbis,44100,1 --tones)
veradin_add_recording(vorbis-13ch.ogg ARGS --audio vorbis --channels 13
  CHECK --duration 2 --audio vorbis,44100,13 --tones)
veradin_add_recording(opus-mono.ogg ARGS --audio opus
  CHECK --duration 2 --audio opus,48000,1 --tones)
veradin_add_recording(opus-stereo-family0.ogg ARGS --audio opus --channels 2 --opus-mapping 0
  CHECK --duration 2 --audio opus,48000,2 --tones)
veradin_add_recording(opus-stereo-family1.ogg ARGS --audio opus --channels 2 --opus-mapping 1
  CHECK --duration 2 --audio opus,48000,2 --tones)
veradin_add_recording(opus-13ch-family255.ogg ARGS --audio opus --channels 13 --opus-mapping 255
  CHECK --duration 2 --audio opus,48000,13 --tones)
# Four speakers taking turns of 2 s (the speaking indicators and level meters).
veradin_add_recording(vorbis-4ch-turns.ogg ARGS --audio vorbis --channels 4 --rate 48000
  --duration 8 --turns 2)
veradin_add_recording(pcm-float-2ch.ogg ARGS --audio pcm --channels 2 --rate 16000
  CHECK --duration 2 --ogg-pcm 16000,2)
veradin_add_recording(pcm-int16.ogg ARGS --audio pcm --pcm-bit-depth 16)
veradin_add_recording(theora-160x120.ogg ARGS --audio vorbis --channels 2 --video theora
  CHECK --duration 2 --audio vorbis,44100,2 --video theora,${V160} --tones --pictures)
veradin_add_recording(vp8-160x120.ogg ARGS --audio vorbis --channels 2 --video vp8
  CHECK --duration 2 --audio vorbis,44100,2 --video vp8,${V160} --tones --pictures)
veradin_add_recording(vp9-160x120.ogg ARGS --audio none --video vp9
  CHECK --duration 2 --ogg-vp9 ${V160})
# ffmpeg counts Ogg Dirac time in fields and so reports twice the frame rate.
veradin_add_recording(dirac-160x120.ogg ARGS --audio opus --video dirac
  CHECK --duration 2 --audio opus,48000,1 --video dirac,${V160} --fps-from-count --tones --pictures)
veradin_add_recording(dirac-160x120-frame-granules.ogg ARGS --audio opus --video dirac --dirac-frame-granules)

# --- Ogg: variants the demuxer must meet ------------------------------------------------------
veradin_add_recording(ogg-audio-ids-5-7-9.ogg
  ARGS --audio none --extra-audio 5:vorbis:2 --extra-audio 7:opus:1 --extra-audio 9:speex:1
  CHECK --duration 2 --audio vorbis,44100,2 --audio opus,48000,1 --audio speex,16000,1 --tones)
veradin_add_recording(ogg-audio-id1-and-others.ogg
  ARGS --audio vorbis --channels 3 --extra-audio 5:opus:1 --extra-audio 7:speex:2
  CHECK --duration 2 --audio vorbis,44100,3 --audio opus,48000,1 --audio speex,16000,1 --no-decode)
veradin_add_recording(ogg-video-ids-3-100.ogg ARGS --audio vorbis --video theora --extra-video 3:vp8
  CHECK --duration 2 --audio vorbis,44100,1 --video theora,${V160} --video vp8,${V160} --pictures)
veradin_add_recording(ogg-unsupported-stream.ogg ARGS --audio vorbis --video theora --unsupported-stream
  CHECK --duration 2 --audio vorbis,44100,1 --video theora,${V160} --tones --pictures)
veradin_add_recording(ogg-chained.ogg ARGS --audio vorbis --channels 2 --video theora --chained)
veradin_add_recording(ogg-start-2s.ogg ARGS --audio vorbis --channels 2 --video theora --start 2
  CHECK --duration 2 --start 2 --audio vorbis,44100,2 --video theora,${V160} --tones --pictures)
# Audio only, for playback positions that do not start at 0.
veradin_add_recording(ogg-audio-start-2s.ogg ARGS --audio vorbis --channels 2 --start 2
  CHECK --duration 2 --start 2 --audio vorbis,44100,2 --tones)
# (Vorbis, as ffmpeg reports Ogg Opus durations from time 0, not from the start.)
veradin_add_recording(ogg-start-0.3s.ogg ARGS --audio vorbis --start 0.3
  CHECK --duration 2 --start 0.3 --audio vorbis,44100,1 --tones)
veradin_add_recording(ogg-lost-page.ogg ARGS --audio vorbis --video theora --drop-page 1
  CHECK --duration 2 --audio vorbis,44100,1 --video theora,${V160} --pictures)
veradin_add_recording(ogg-small-pages.ogg ARGS --audio vorbis --channels 2 --video theora --page-size 200
  CHECK --duration 2 --audio vorbis,44100,2 --video theora,${V160} --tones --pictures)
veradin_add_recording(theora-1920x1080.ogg ARGS --audio none --video theora --size 1920x1080 --duration 0.2
  CHECK --duration 0.2 --video theora,1920,1080,25/1 --pictures)
veradin_add_recording(speex-courtroom-13ch-10min.ogg ARGS --audio speex --channels 13 --duration 600 --loop 4
  CHECK --duration 600 --audio speex,16000,1 --no-decode)

# --- Matroska and WebM: every codec id --------------------------------------------------------
veradin_add_recording(mkv-vorbis-theora.mkv ARGS --audio vorbis --channels 2 --video theora
  CHECK --duration 2 --audio vorbis,44100,2 --video theora,${V160} --tones --pictures)
veradin_add_recording(mkv-opus-vp8.mkv ARGS --audio opus --channels 2 --video vp8
  CHECK --duration 2 --audio opus,48000,2 --video vp8,${V160} --tones --pictures)
veradin_add_recording(mkv-pcm-dirac.mkv ARGS --audio pcm --channels 2 --video dirac
  CHECK --duration 2 --audio pcm_f32le,44100,2 --video dirac,${V160} --tones --pictures)
# ffmpeg has no mapping for A_SPEEX: it sees the track's rate and channels, decodes the video.
veradin_add_recording(mkv-speex-courtroom-13ch-vp9.mkv ARGS --audio speex --channels 13 --video vp9
  CHECK --duration 2 --audio unknown,16000,13 --video vp9,${V160} --map "-map 0:v" --pictures)
veradin_add_recording(webm-vorbis-vp8.webm ARGS --audio vorbis --video vp8
  CHECK --duration 2 --audio vorbis,44100,1 --video vp8,${V160} --tones --pictures)
veradin_add_recording(webm-opus-13ch-vp9.webm ARGS --audio opus --channels 13 --video vp9
  CHECK --duration 2 --audio opus,48000,13 --video vp9,${V160} --tones --pictures)

# --- Matroska: variants the demuxer must meet -------------------------------------------------
veradin_add_recording(mkv-no-seekhead.mkv ARGS --audio vorbis --video theora --no-seekhead
  CHECK --duration 2 --audio vorbis,44100,1 --video theora,${V160} --tones --pictures)
veradin_add_recording(mkv-unknown-segment-size.mkv ARGS --audio vorbis --video vp8 --unknown-segment-size
  CHECK --duration 2 --audio vorbis,44100,1 --video vp8,${V160} --tones --pictures)
veradin_add_recording(mkv-live.mkv ARGS --audio opus --video vp8 --live --unknown-segment-size
  CHECK --duration 2 --audio opus,48000,1 --video vp8,${V160} --tones --pictures)
veradin_add_recording(mkv-block-groups.mkv ARGS --audio vorbis --video vp8 --block-groups
  CHECK --duration 2 --audio vorbis,44100,1 --video vp8,${V160} --tones --pictures)
veradin_add_recording(mkv-laced.mkv ARGS --audio opus --channels 2 --lace 4
  CHECK --duration 2 --audio opus,48000,2 --tones)
veradin_add_recording(mkv-private-before-codec-id.mkv ARGS --audio vorbis --video theora --private-before-codec-id
  CHECK --duration 2 --audio vorbis,44100,1 --video theora,${V160} --tones --pictures)
veradin_add_recording(mkv-track-uid-40bit.mkv ARGS --audio vorbis --channels 2 --audio-id 1099511627776
  CHECK --duration 2 --audio vorbis,44100,2 --tones)
veradin_add_recording(mkv-pcm-16bit.mkv ARGS --audio pcm --pcm-bit-depth 16)
# One channel more than a recording may carry.
veradin_add_recording(mkv-pcm-257ch.mkv ARGS --audio pcm --channels 257 --rate 8000 --duration 0.5)
veradin_add_recording(mkv-unsupported-track.mkv ARGS --audio vorbis --video vp8 --unsupported-stream
  CHECK --duration 2 --audio vorbis,44100,1 --video vp8,${V160} --tones --pictures)
veradin_add_recording(mkv-audio-ids-5-7-9.mkv
  ARGS --audio none --extra-audio 5:vorbis:2 --extra-audio 7:opus:1 --extra-audio 9:vorbis:1
  CHECK --duration 2 --audio vorbis,44100,2 --audio opus,48000,1 --audio vorbis,44100,1 --tones)
veradin_add_recording(mkv-start-2s.mkv ARGS --audio vorbis --video vp8 --start 2
  CHECK --duration 2 --start 2 --audio vorbis,44100,1 --video vp8,${V160} --tones --pictures)
veradin_add_recording(mkv-no-cues-no-duration.mkv ARGS --audio vorbis --no-cues --no-duration)
veradin_add_recording(mkv-no-tags.mkv ARGS --audio vorbis --channels 2 --no-tags
  CHECK --duration 2 --audio vorbis,44100,2 --tones)
veradin_add_recording(mkv-untargeted-tags.mkv
  ARGS --audio vorbis --video vp8 --untargeted-tags ROOM=Sala_3,COURT=SR --untargeted-tags A=1,B=2,C=3
  CHECK --duration 2 --audio vorbis,44100,1 --video vp8,${V160})

# --- Longer files, coded in full (no repetition): positions stay readable for seek tests ----
veradin_add_recording(seek-theora-vorbis-30s.ogg ARGS --audio vorbis --channels 2 --video theora --duration 30
  CHECK --duration 30 --audio vorbis,44100,2 --video theora,${V160} --tones --pictures)
veradin_add_recording(seek-vp8-opus-30s.mkv ARGS --audio opus --channels 2 --video vp8 --duration 30
  CHECK --duration 30 --audio opus,48000,2 --video vp8,${V160} --tones --pictures)
