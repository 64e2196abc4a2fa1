#!/usr/bin/env bash
# The desktop program in a virtual display (software OpenGL) playing PLAY_S
# seconds (default 60) of the two-hour 720p VP8 + 13-channel Speex recording
# through a paced null sound sink, against mpv playing the same file in the
# same display with a window (--vo=x11): process CPU seconds and peak memory,
# medians of RUNS runs (default 3), and the program's time from start to the
# first picture on screen. Prints Markdown.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=${root}/build/bench
runs=${RUNS:-3}
play_s=${PLAY_S:-60}
cmake -S . -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERADIN_BUILD_BENCH=ON \
  -DVERADIN_BUILD_TESTS=OFF >/dev/null
cmake --build "${build}" --target veradin-player-gui gui-first-picture make-recording \
  -j"$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true; pulseaudio --kill >/dev/null 2>&1 || true; rm -rf "${work}"' EXIT
export HOME="${work}" XDG_RUNTIME_DIR="${work}/run" XDG_CONFIG_HOME="${work}/config"
export XDG_DATA_HOME="${work}/data" JACK_NO_START_SERVER=1
mkdir -p "${XDG_RUNTIME_DIR}"
chmod 700 "${XDG_RUNTIME_DIR}"
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' >"${work}/.asoundrc"
pulseaudio -D --exit-idle-time=-1 -n --load="module-null-sink sink_name=bench" \
  --load=module-native-protocol-unix --load=module-always-sink 2>/dev/null
sleep 1

recording=${work}/vp8-720p-speex13-2h.ogg
"${build}/tools/make-recording/make-recording" --audio speex --channels 13 --video vp8 \
  --size 1280x720 --duration 7200 --loop 4 "${recording}" >/dev/null

display=:$((90 + RANDOM % 100))
Xvfb "${display}" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=${display}
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done

# A point in the lower, coloured half of the picture, clear of the program
# icon in the middle of the video area (window 1000 x 700 centred on 1280 x 800).
probe_x=166
probe_y=420

# timed LOG CMD...: runs CMD and appends "cpu-seconds peak-KiB" to LOG.
timed() {
  local log=$1
  shift
  /usr/bin/time -f '%U %S %M' -o "${log}.time" "$@" >/dev/null 2>&1 || true
  # The figures are the last line: a command ended by timeout gets a status line first.
  tail -n 1 "${log}.time" | awk '{ printf "%.2f %d\n", $1 + $2, $3 }' >>"${log}"
}

# first_picture: milliseconds from the program's start to its first picture
# on screen, appended to first.log.
first_picture() {
  "${build}/bench/gui-first-picture" "${probe_x}" "${probe_y}" \
    "${build}/app/veradin-player-gui" "${recording}" 2>/dev/null >>"${work}/first.log"
}

median() {
  awk -v c="$2" '{ print $c }' "$1" | sort -g |
    awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

for _ in $(seq "${runs}"); do
  first_picture
  timed "${work}/ours.log" timeout -s TERM "${play_s}" "${build}/app/veradin-player-gui" "${recording}"
  timed "${work}/mpv.log" mpv --no-config --vo=x11 --ao=pulse --length="${play_s}" "${recording}"
done

ours_cpu=$(median "${work}/ours.log" 1)
mpv_cpu=$(median "${work}/mpv.log" 1)
ours_mib=$(awk -v k="$(median "${work}/ours.log" 2)" 'BEGIN { printf "%.0f", k / 1024 }')
mpv_mib=$(awk -v k="$(median "${work}/mpv.log" 2)" 'BEGIN { printf "%.0f", k / 1024 }')
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "| ${play_s} s of vp8-720p-speex13-2h.ogg | program | mpv --vo=x11 | ratio |"
echo "|---|---|---|---|"
echo "| CPU seconds | ${ours_cpu} | ${mpv_cpu} | $(ratio "${ours_cpu}" "${mpv_cpu}") |"
echo "| peak memory MiB | ${ours_mib} | ${mpv_mib} | $(ratio "${ours_mib}" "${mpv_mib}") |"
echo
echo "Start to first picture: median $(median "${work}/first.log" 1) ms" \
  "(runs: $(paste -sd, "${work}/first.log") ms)."
