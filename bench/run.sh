#!/usr/bin/env bash
# The benchmark suite: the engine against ffmpeg and against the bare codec
# libraries on two-hour recordings made by make-recording. Builds in Release
# (build/bench), makes the recordings and prints, side by side, the medians of
# several runs and their ratios (ours / theirs: below 1 means the engine is
# ahead) as Markdown tables:
#   - render time: `veradin-cli render` against `ffmpeg -i FILE -ac 1 -f null -`
#     (ffmpeg's own decoder, and the same codec library as ours) and against
#     bare-decode (the engine's demuxer and the codec library alone);
#   - open time (`veradin-cli info` against `ffprobe`) and seek time to 25 %,
#     50 % and 99 % (`veradin-cli render --from T` of 100 ms against
#     `ffmpeg -ss T` of 100 ms), process start-up included on both sides;
#   - CPU seconds and peak memory while playing PLAY_S seconds at x1 through a
#     paced sound device (a private PulseAudio null sink), against ffplay and
#     mpv playing the same file without display, all players at once.
# Knobs: RUNS (runs per measurement, default 3), OPEN_RUNS (default 11),
# RENDER_S (seconds rendered from each file's start, default 1200; 0 renders
# the whole file), PLAY_S (default 60), SKIP (space-separated sections to
# leave out: render open seek play).
set -euo pipefail
cd "$(dirname "$0")/.."

RUNS=${RUNS:-3}
OPEN_RUNS=${OPEN_RUNS:-11}
RENDER_S=${RENDER_S:-1200}
PLAY_S=${PLAY_S:-60}
SKIP=${SKIP:-}
DURATION_S=7200

build=build/bench
cmake -S . -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERADIN_BUILD_BENCH=ON \
  -DVERADIN_BUILD_TESTS=OFF >/dev/null
cmake --build "${build}" --target veradin-cli make-recording bare-decode -j"$(nproc)" >/dev/null
cli=${build}/tools/veradin-cli/veradin-cli
bare=${build}/bench/bare-decode
generator=${build}/tools/make-recording/make-recording

# Scratch space in memory where there is some, so that the rendered WAV files
# (up to 230 MB) measure the engine rather than the disk's write-back.
scratch=$(mktemp -d -p /dev/shm 2>/dev/null || mktemp -d)
trap 'rm -rf "${scratch}"' EXIT

# The recordings: name, then the generator's options.
recordings=${build}/recordings/suite
mkdir -p "${recordings}"
files=(speex-13ch-2h.ogg opus-8ch-2h.ogg vorbis-2ch-2h.ogg vp8-720p-opus-2h.webm)
declare -A options=(
  [speex-13ch-2h.ogg]="--audio speex --channels 13"
  [opus-8ch-2h.ogg]="--audio opus --channels 8"
  [vorbis-2ch-2h.ogg]="--audio vorbis --channels 2"
  [vp8-720p-opus-2h.webm]="--audio opus --channels 2 --opus-mapping 1 --video vp8 --size 1280x720"
)
# What ffmpeg decodes each file with when it uses our codec library; the
# courtroom Speex framing (one frame per channel in each packet) is not a
# format ffmpeg reads.
declare -A library=(
  [opus-8ch-2h.ogg]=libopus [vorbis-2ch-2h.ogg]=libvorbis [vp8-720p-opus-2h.webm]=libopus
)
for file in "${files[@]}"; do
  # shellcheck disable=SC2086
  "${generator}" ${options[${file}]} --duration "${DURATION_S}" --loop 4 \
    "${recordings}/${file}" >/dev/null
done

skipped() { [[ " ${SKIP} " == *" $1 "* ]]; }

# timed LOG CMD...: runs CMD once (output thrown away) and appends
# "wall-seconds cpu-seconds peak-kilobytes" to LOG.
timed() {
  local log=$1
  shift
  local start=${EPOCHREALTIME}
  if ! /usr/bin/time -f '%U %S %M' -o "${log}.time" "$@" >/dev/null 2>"${log}.stderr"; then
    echo "failed: $*" >&2
    tail -n 5 "${log}.stderr" >&2
    return 1
  fi
  local end=${EPOCHREALTIME}
  awk -v s="${start}" -v e="${end}" '{ printf "%.4f %.2f %d\n", e - s, $1 + $2, $3 }' \
    "${log}.time" >>"${log}"
}

# median LOG COLUMN: the median of one column of a log.
median() {
  awk -v c="$2" '{ print $c }' "$1" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2];
      else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# ratio A B: A / B to two places, or "-" when either is missing.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0 && a == a + 0) printf "%.2f", a / b; else print "-" }'; }
# cell LOG: "wall (cpu)" seconds of a log's medians, or "-".
cell() {
  [ -s "$1" ] || { echo "-"; return; }
  awk -v w="$(median "$1" 1)" -v c="$(median "$1" 2)" 'BEGIN { printf "%.2f (%.2f)", w, c }'
}

echo "# Benchmark results"
echo
echo "Machine: $(nproc) x $(awk -F': ' '/model name/ { print $2; exit }' /proc/cpuinfo)," \
  "$(awk '/MemTotal/ { printf "%.0f GiB", $2 / 1048576 }' /proc/meminfo)," \
  "$(. /etc/os-release && echo "${PRETTY_NAME}"), $(ffmpeg -version | head -n 1 | cut -d' ' -f1-3)."
echo "Load before the runs: $(cut -d' ' -f1-3 /proc/loadavg). Medians of ${RUNS} runs" \
  "(open: ${OPEN_RUNS}); ratio = ours / theirs, below 1 = the engine is ahead."

if ! skipped render; then
  to_ms=$((RENDER_S > 0 ? RENDER_S * 1000 : DURATION_S * 1000))
  echo
  echo "## Render: the first $((to_ms / 1000)) s of each two-hour file into one mono signal"
  echo
  echo "Wall seconds (CPU seconds). ffmpeg: \`ffmpeg -i FILE -t S -ac 1 -f null -\`," \
    "with \`-c:a LIB\` for the library row, \`-vn\` for the video file as render writes sound only." \
    "bare: \`bare-decode --to MS FILE\` (the engine's demuxer, the codec library, nothing else)." \
    "ours: \`veradin-cli render FILE -o OUT.wav --to MS\`, OUT.wav on ${scratch%/*} (ffmpeg and" \
    "bare-decode write nothing)."
  echo
  echo "| recording | ours | ffmpeg | ours/ffmpeg | ffmpeg with our library | ours/that | bare library | ours/bare | CPU ours/bare |"
  echo "|---|---|---|---|---|---|---|---|---|"
  for file in "${files[@]}"; do
    path=${recordings}/${file}
    logs=${scratch}/render-${file}
    rm -f "${logs}".*
    video=()
    [[ ${file} == *vp8* ]] && video=(-vn)
    for ((run = 0; run < RUNS; ++run)); do
      timed "${logs}.ours" "${cli}" render "${path}" -o "${scratch}/out.wav" --to "${to_ms}"
      rm -f "${scratch}/out.wav"
      timed "${logs}.bare" "${bare}" --to "${to_ms}" "${path}"
      if [ -n "${library[${file}]:-}" ]; then
        timed "${logs}.ffmpeg" ffmpeg -nostdin -v error -i "${path}" -t "$((to_ms / 1000))" \
          "${video[@]}" -ac 1 -f null -
        timed "${logs}.library" ffmpeg -nostdin -v error -c:a "${library[${file}]}" -i "${path}" \
          -t "$((to_ms / 1000))" "${video[@]}" -ac 1 -f null -
      fi
    done
    ours=$(median "${logs}.ours" 1)
    ffmpeg_s=$( [ -s "${logs}.ffmpeg" ] && median "${logs}.ffmpeg" 1 || echo "-")
    library_s=$( [ -s "${logs}.library" ] && median "${logs}.library" 1 || echo "-")
    bare_s=$(median "${logs}.bare" 1)
    echo "| ${file} | $(cell "${logs}.ours") | $(cell "${logs}.ffmpeg") |" \
      "$(ratio "${ours}" "${ffmpeg_s}") | $(cell "${logs}.library") |" \
      "$(ratio "${ours}" "${library_s}") | $(cell "${logs}.bare") | $(ratio "${ours}" "${bare_s}") |" \
      "$(ratio "$(median "${logs}.ours" 2)" "$(median "${logs}.bare" 2)") |"
  done
fi

# milliseconds LOG: the median wall time of a log in milliseconds.
milliseconds() { awk -v s="$(median "$1" 1)" 'BEGIN { printf "%.1f", s * 1000 }'; }

if ! skipped open; then
  echo
  echo "## Open: the recording's streams, channels and duration"
  echo
  echo "Wall milliseconds, process start-up included on both sides (the first row is the" \
    "start-up alone: \`veradin-cli version\`, \`ffprobe -version\`). ours: \`veradin-cli info" \
    "FILE\`; ffprobe: \`ffprobe -v error -show_format -show_streams FILE\` (for the Speex file" \
    "it reads the container only)."
  echo
  echo "| recording | ours | ffprobe | ours/ffprobe |"
  echo "|---|---|---|---|"
  logs=${scratch}/start
  rm -f "${logs}".*
  for ((run = 0; run < OPEN_RUNS; ++run)); do
    timed "${logs}.ours" "${cli}" version
    timed "${logs}.ffprobe" ffprobe -version
  done
  ours=$(milliseconds "${logs}.ours")
  theirs=$(milliseconds "${logs}.ffprobe")
  echo "| (start-up alone) | ${ours} | ${theirs} | $(ratio "${ours}" "${theirs}") |"
  for file in "${files[@]}"; do
    path=${recordings}/${file}
    logs=${scratch}/open-${file}
    rm -f "${logs}".*
    for ((run = 0; run < OPEN_RUNS; ++run)); do
      timed "${logs}.ours" "${cli}" info "${path}"
      timed "${logs}.ffprobe" ffprobe -v error -show_format -show_streams "${path}"
    done
    ours=$(milliseconds "${logs}.ours")
    theirs=$(milliseconds "${logs}.ffprobe")
    echo "| ${file} | ${ours} | ${theirs} | $(ratio "${ours}" "${theirs}") |"
  done
fi

if ! skipped seek; then
  echo
  echo "## Seek: open, seek to 25 %, 50 % and 99 % and decode 100 ms there"
  echo
  echo "Wall milliseconds, process start-up included on both sides. ours: \`veradin-cli render" \
    "FILE -o OUT.wav --from T --to T+100\`; ffmpeg: \`ffmpeg -ss T -i FILE -t 0.1 -ac 1 -f null -\`" \
    "(\`-vn\` for the video file). The 0 % row opens and decodes the first 100 ms without" \
    "seeking. ffmpeg does not decode the courtroom Speex framing."
  echo
  echo "| recording | 0 % ours | ffmpeg | ratio | 25 % ours | ffmpeg -ss | ratio | 50 % ours | ffmpeg -ss | ratio | 99 % ours | ffmpeg -ss | ratio |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
  for file in "${files[@]}"; do
    path=${recordings}/${file}
    video=()
    [[ ${file} == *vp8* ]] && video=(-vn)
    row="| ${file} |"
    for percent in 0 25 50 99; do
      target_ms=$((DURATION_S * 10 * percent))
      logs=${scratch}/seek-${file}-${percent}
      rm -f "${logs}".*
      for ((run = 0; run < RUNS; ++run)); do
        timed "${logs}.ours" "${cli}" render "${path}" -o "${scratch}/seek.wav" \
          --from "${target_ms}" --to "$((target_ms + 100))"
        rm -f "${scratch}/seek.wav"
        if [ -n "${library[${file}]:-}" ]; then
          timed "${logs}.ffmpeg" ffmpeg -nostdin -v error -ss "$((target_ms / 1000))" -i "${path}" \
            -t 0.1 "${video[@]}" -ac 1 -f null -
        fi
      done
      ours=$(milliseconds "${logs}.ours")
      theirs=$( [ -s "${logs}.ffmpeg" ] && milliseconds "${logs}.ffmpeg" || echo "-")
      row+=" ${ours} | ${theirs} | $(ratio "${ours}" "${theirs}") |"
    done
    echo "${row}"
  done
fi

# play_all: every run of the players, each run's players at the same time.
play_all() {
  for ((run = 0; run < RUNS; ++run)); do
    for file in "${files[@]}"; do
      local path=${recordings}/${file}
      local logs=${scratch}/play-${file}
      timed "${logs}.ours" "${cli}" play "${path}" --for "$((PLAY_S * 1000))" &
      if [[ ${file} == *vp8* ]]; then
        # Pictures decoded and drawn on SDL's display-less video driver.
        SDL_VIDEODRIVER=dummy timed "${logs}.ffplay" ffplay -autoexit -loglevel error \
          -t "${PLAY_S}" "${path}" &
      elif [ -n "${library[${file}]:-}" ]; then
        timed "${logs}.ffplay" ffplay -nodisp -autoexit -loglevel error -t "${PLAY_S}" "${path}" &
      fi
      if [ -n "${library[${file}]:-}" ]; then
        timed "${logs}.mpv" mpv --no-config --vo=null --ao=pulse --length="${PLAY_S}" \
          --really-quiet "${path}" &
      fi
    done
    wait
  done
}

if ! skipped play; then
  echo
  echo "## Playback: ${PLAY_S} s at x1 through a paced device"
  echo
  echo "CPU seconds (user + system) and peak resident memory in MiB, every player of a run" \
    "playing at the same time into one private PulseAudio null sink, which takes the sound at" \
    "the pace of a real device. ours: \`veradin-cli play FILE --for ${PLAY_S}000\` (sound and," \
    "for the video file, pictures decoded and handed to a callback that ignores them); ffplay:" \
    "\`ffplay -nodisp -autoexit -t ${PLAY_S} FILE\`, for the video file \`SDL_VIDEODRIVER=dummy" \
    "ffplay -autoexit -t ${PLAY_S} FILE\` (pictures decoded and drawn on SDL's display-less" \
    "driver; -nodisp would leave them undecoded); mpv: \`mpv --no-config --vo=null --ao=pulse" \
    "--length=${PLAY_S} FILE\` (pictures decoded, not shown)."
  echo
  echo "| recording | ours CPU | ffplay CPU | ratio | mpv CPU | ratio | ours MiB | ffplay MiB | ratio | mpv MiB | ratio |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|"
  for file in "${files[@]}"; do
    rm -f "${scratch}/play-${file}".*
  done
  export -f play_all timed
  export RUNS PLAY_S scratch cli recordings
  # Arrays do not cross into the child shell: they are declared again there.
  tests/support/with-pulseaudio.sh bash -c "$(declare -p files library); play_all"
  mib() { [ -s "$1" ] && awk -v k="$(median "$1" 3)" 'BEGIN { printf "%.1f", k / 1024 }' || echo "-"; }
  cpu() { [ -s "$1" ] && median "$1" 2 || echo "-"; }
  for file in "${files[@]}"; do
    logs=${scratch}/play-${file}
    echo "| ${file} | $(cpu "${logs}.ours") | $(cpu "${logs}.ffplay") |" \
      "$(ratio "$(cpu "${logs}.ours")" "$(cpu "${logs}.ffplay")") | $(cpu "${logs}.mpv") |" \
      "$(ratio "$(cpu "${logs}.ours")" "$(cpu "${logs}.mpv")") | $(mib "${logs}.ours") |" \
      "$(mib "${logs}.ffplay") | $(ratio "$(mib "${logs}.ours")" "$(mib "${logs}.ffplay")") |" \
      "$(mib "${logs}.mpv") | $(ratio "$(mib "${logs}.ours")" "$(mib "${logs}.mpv")") |"
  done
fi
echo
echo "Load after the runs: $(cut -d' ' -f1-3 /proc/loadavg)."
