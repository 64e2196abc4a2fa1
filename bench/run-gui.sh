#!/usr/bin/env bash
# The desktop program in a virtual display (Xvfb 1280 x 800, Mesa's llvmpipe:
# no GPU) on each of its two video paths -- the software scene graph with its
# own picture item, and the OpenGL scene graph with Qt Multimedia's
# VideoOutput -- against mpv with --vo=x11 and with its default output
# (--vo=gpu, OpenGL on llvmpipe), on two two-hour recordings: 720p VP8 and
# 1920x1080 Theora, each with 13 channels of Speex as the court recorder
# writes them. Sound goes to a paced PulseAudio null sink.
#
# Each run starts the player on the file, notes when the first picture shows
# on screen (bench/gui/FirstPicture.cpp), lets it play PLAY_S seconds
# (default 30), pauses it with the Space key, waits 2 s, and measures its CPU
# over PAUSE_S seconds (default 10) of pause. CPU is the process's (with its
# reaped children: the program's renderer probe) from start to the end of
# playing; peak memory is its peak resident set. Medians of RUNS runs
# (default 3). Prints Markdown.
#
# The four players' runs on one file hold the build lock (LOCK, default
# /tmp/veradin-build.lock) together, a few minutes, so that they see a quiet
# machine while other work waits that long at a time.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${BUILD_DIR:-${root}/build/bench}
runs=${RUNS:-3}
play_s=${PLAY_S:-30}
pause_s=${PAUSE_S:-10}
lock=${LOCK:-/tmp/veradin-build.lock}
flock "${lock}" sh -c "cmake -S . -B '${build}' -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DVERADIN_BUILD_BENCH=ON -DVERADIN_BUILD_TESTS=OFF >/dev/null &&
  cmake --build '${build}' --target veradin-player-gui gui-first-picture make-recording \
  -j$(nproc) >/dev/null"

work=$(mktemp -d)
cleanup() {
  kill "${xvfb_pid:-}" 2>/dev/null || true
  pulseaudio --kill >/dev/null 2>&1 || true
  rm -rf "${work}"
}
trap cleanup EXIT
export HOME="${work}" XDG_RUNTIME_DIR="${work}/run" XDG_CONFIG_HOME="${work}/config"
export XDG_DATA_HOME="${work}/data" JACK_NO_START_SERVER=1
mkdir -p "${XDG_RUNTIME_DIR}"
chmod 700 "${XDG_RUNTIME_DIR}"
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' >"${work}/.asoundrc"
pulseaudio -D --exit-idle-time=-1 -n --load="module-null-sink sink_name=bench" \
  --load=module-native-protocol-unix --load=module-always-sink 2>/dev/null
sleep 1

recordings=${build}/recordings
mkdir -p "${recordings}"
declare -A options=(
  [vp8-720p-speex13-2h.ogg]="--video vp8 --size 1280x720"
  [courtroom-theora-1080p-2h.ogg]="--video theora --size 1920x1080"
)
files=(vp8-720p-speex13-2h.ogg courtroom-theora-1080p-2h.ogg)
for file in "${files[@]}"; do
  # shellcheck disable=SC2086
  [ -f "${recordings}/${file}" ] || "${build}/tools/make-recording/make-recording" \
    --audio speex --channels 13 ${options[${file}]} --duration 7200 --loop 4 \
    "${recordings}/${file}" >/dev/null
done

display=:$((90 + RANDOM % 100))
Xvfb "${display}" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=${display}
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# A point in the lower, coloured half of the picture in each player's window,
# clear of the program icon in the middle of the program's video area.
probe_x=166
probe_y=420
ticks_per_s=$(getconf CLK_TCK)
program=${build}/app/veradin-player-gui
players=(software opengl mpv-x11 mpv-gpu)
declare -A commands=(
  [software]="env VERADIN_VIDEO_PATH=software ${program}"
  [opengl]="env VERADIN_VIDEO_PATH=opengl ${program}"
  [mpv-x11]="mpv --no-config --vo=x11 --ao=pulse"
  [mpv-gpu]="mpv --no-config --ao=pulse"
)

# cpu_ticks PID: the process's CPU so far, its reaped children's included.
cpu_ticks() {
  awk '{ print $14 + $15 + $16 + $17 }' "/proc/$1/stat"
}

now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# one_run PLAYER FILE: appends "first-ms cpu-s paused-% peak-KiB" to the
# player's log for the file.
one_run() {
  local player=$1 file=$2
  "${build}/bench/gui-first-picture" "${probe_x}" "${probe_y}" >"${work}/seen" &
  local watcher=$!
  local start
  start=$(now_ms)
  # shellcheck disable=SC2086
  ${commands[${player}]} "${recordings}/${file}" >/dev/null 2>&1 &
  local pid=$!
  local first=-1
  wait "${watcher}" && first=$(($(cat "${work}/seen") - start))
  local left=$((start + play_s * 1000 - $(now_ms)))
  [ "${left}" -gt 0 ] && sleep "$(awk -v l="${left}" 'BEGIN { print l / 1000 }')"
  local played
  played=$(cpu_ticks "${pid}")
  local window
  window=$(xdotool search --sync --onlyvisible --pid "${pid}" | head -n 1)
  xdotool windowfocus "${window}"
  sleep 0.2
  xdotool key space
  sleep 2
  local before after
  before=$(cpu_ticks "${pid}")
  sleep "${pause_s}"
  after=$(cpu_ticks "${pid}")
  local peak
  peak=$(awk '/^VmHWM/ { print $2 }' "/proc/${pid}/status")
  kill "${pid}"
  wait "${pid}" 2>/dev/null || true
  awk -v f="${first}" -v p="${played}" -v b="${before}" -v a="${after}" -v k="${peak}" \
    -v t="${ticks_per_s}" -v s="${pause_s}" \
    'BEGIN { printf "%d %.2f %.2f %d\n", f, p / t, 100 * (a - b) / t / s, k }' \
    >>"${work}/${player}-${file}.log"
}

median() {
  awk -v c="$2" '{ print $c }' "$1" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for _ in $(seq "${runs}"); do
  for file in "${files[@]}"; do
    exec {lock_fd}>"${lock}"
    flock "${lock_fd}"
    for player in "${players[@]}"; do
      one_run "${player}" "${file}"
    done
    exec {lock_fd}>&-
  done
done

for file in "${files[@]}"; do
  row() {
    local label=$1 column=$2 scale=$3
    printf '| %s |' "${label}"
    for player in "${players[@]}"; do
      printf ' %s |' "$(awk -v v="$(median "${work}/${player}-${file}.log" "${column}")" \
        -v s="${scale}" 'BEGIN { printf (s == 1 ? "%g" : "%.0f"), v / s }')"
    done
    echo
  }
  echo "| ${play_s} s of ${file} | program, software scene graph | program, OpenGL scene graph | mpv --vo=x11 | mpv default (--vo=gpu) |"
  echo "|---|---|---|---|---|"
  row "CPU seconds" 2 1
  row "peak memory MiB" 4 1024
  row "start to first picture, ms" 1 1
  row "CPU while paused, % of a core" 3 1
  echo
  echo "Runs (first ms, CPU s, paused %, peak KiB):"
  for player in "${players[@]}"; do
    echo "- ${player}: $(paste -sd, "${work}/${player}-${file}.log" | sed 's/,/; /g')"
  done
  echo
done
