#!/usr/bin/env bash
# CPU time per minute of media while playing the 13-channel courtroom
# recording at x0.5, x1 and x2 through a paced sound device (a PulseAudio
# null sink), and the cost of one mixed and stretched block.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERADIN_BUILD_BENCH=ON \
  -DVERADIN_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target bench_playback veradin-cli make-recording -j"$(nproc)" >/dev/null

work=$(mktemp -d)
trap 'pulseaudio --kill >/dev/null 2>&1 || true; rm -rf "${work}"' EXIT
export HOME="${work}" XDG_RUNTIME_DIR="${work}/run"
mkdir -p "${XDG_RUNTIME_DIR}"
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "${work}/.asoundrc"
pulseaudio -D --exit-idle-time=-1 -n --load="module-null-sink sink_name=bench" \
  --load=module-native-protocol-unix --load=module-always-sink 2>/dev/null
sleep 1

recording="${work}/courtroom.ogg"
build/bench/tools/make-recording/make-recording --audio speex --channels 13 --duration 300 \
  --loop 4 "${recording}" >/dev/null

wall_ms=${WALL_MS:-20000}
echo "Playing ${wall_ms} ms of wall time per speed through a paced null sink:"
for speed in 0.5 1 2; do
  TIMEFORMAT='%U %S'
  cpu=$( { time build/bench/tools/veradin-cli/veradin-cli play "${recording}" --speed "${speed}" \
          --for "${wall_ms}" >/dev/null 2>&1; } 2>&1 )
  read -r user system <<<"${cpu}"
  awk -v s="${speed}" -v u="${user}" -v y="${system}" -v w="${wall_ms}" 'BEGIN {
    media = w / 1000 * s; cpu = u + y;
    printf "  x%-3s CPU %.2f s for %.0f s of media: %.2f CPU seconds per minute of media\n",
           s, cpu, media, cpu * 60 / media }'
done
echo
echo "One 4,096-frame block of 13 channels (CPU time, and its share of the block's real time):"
build/bench/bench/bench_playback --benchmark_format=csv 2>/dev/null | awk -F, '
  /^"BM_/ { gsub(/"/, "", $1); cpu = $4; unit = $5; gsub(/"/, "", unit)
    ns = cpu * (unit == "us" ? 1000 : unit == "ms" ? 1000000 : 1)
    printf "  %-28s %9.1f us  %6.3f %% of 256 ms (16 kHz)  %6.3f %% of 85.3 ms (48 kHz)\n",
           $1, ns / 1000, ns / 2560000, ns / 853333 }'
