#!/usr/bin/env bash
# Builds the benchmarks in Release, makes the same two-hour 13-channel Opus +
# VP8 recording as WebM and as Ogg and runs the Matroska benchmark, which
# shows both containers side by side (open time, packet throughput, seeks).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERADIN_BUILD_BENCH=ON \
  -DVERADIN_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target bench_matroska make-recording -j"$(nproc)"
recordings=build/bench/recordings
mkdir -p "${recordings}"
for container in webm ogg; do
  recording="${recordings}/courtroom-opus-vp8-2h.${container}"
  if [ ! -f "${recording}" ]; then
    build/bench/tools/make-recording/make-recording --audio opus --channels 13 --video vp8 \
      --duration 7200 --loop 4 "${recording}"
  fi
done
build/bench/bench/bench_matroska "$@" "${recordings}/courtroom-opus-vp8-2h.webm" \
  "${recordings}/courtroom-opus-vp8-2h.ogg"
