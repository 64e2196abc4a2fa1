#!/usr/bin/env bash
# Jumps in two-hour 13-channel Speex recordings as the court recorder writes
# them, without and with a Theora picture: the time vdn_seek takes and the
# time until the position moves on from the asked time, for the start, the
# middle, a point in the last minute and RANDOM_TARGETS (default 50) random
# points. Sound goes to ALSA's file plugin over the null device (unpaced),
# as in the playback tests.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERADIN_BUILD_BENCH=ON \
  -DVERADIN_BUILD_TESTS=OFF -DVERADIN_BUILD_APP=OFF >/dev/null
cmake --build build/bench --target seek-latency make-recording -j"$(nproc)" >/dev/null
recordings=build/bench/recordings
mkdir -p "${recordings}"
make_recording() {
  [ -f "$1" ] || build/bench/tools/make-recording/make-recording --audio speex --channels 13 \
    "${@:2}" --duration 7200 --loop 4 "$1" >/dev/null
}
make_recording "${recordings}/courtroom-audio-2h.ogg"
make_recording "${recordings}/courtroom-2h.ogg" --video theora

work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
printf 'pcm.!default {\n  type file\n  slave.pcm "null"\n  file "/dev/null"\n  format "raw"\n}\n' \
  > "${work}/.asoundrc"
for name in courtroom-audio-2h.ogg courtroom-2h.ogg; do
  echo "${name}:"
  HOME="${work}" JACK_NO_START_SERVER=1 build/bench/bench/seek-latency \
    "${recordings}/${name}" "${RANDOM_TARGETS:-50}" "${SEED:-1}" 2>/dev/null
done
