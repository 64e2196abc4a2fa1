#!/usr/bin/env bash
# Builds the benchmarks in Release, makes a two-hour 13-channel Speex + Theora
# recording and runs the Ogg demuxer benchmark on it (open time, packet
# throughput, seek cost).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERADIN_BUILD_BENCH=ON \
  -DVERADIN_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target bench_ogg make-recording -j"$(nproc)"
recordings=build/bench/recordings
mkdir -p "${recordings}"
recording="${recordings}/courtroom-2h.ogg"
if [ ! -f "${recording}" ]; then
  build/bench/tools/make-recording/make-recording --audio speex --channels 13 --video theora \
    --duration 7200 --loop 4 "${recording}"
fi
build/bench/bench/bench_ogg "$@" "${recording}"
