#!/usr/bin/env bash
# Builds the benchmarks in Release, makes the recordings they decode and runs
# the decoder benchmark (decoder stream and adapter against the bare codec
# library).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERADIN_BUILD_BENCH=ON \
  -DVERADIN_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target bench_decoders make-recording -j"$(nproc)"
recordings=build/bench/recordings
mkdir -p "${recordings}"
generator=build/bench/tools/make-recording/make-recording
"${generator}" --audio speex --channels 13 --duration 30 "${recordings}/speex-courtroom-13ch.ogg"
"${generator}" --audio vorbis --channels 13 --duration 30 "${recordings}/vorbis-13ch.ogg"
"${generator}" --audio opus --channels 13 --opus-mapping 255 --duration 30 \
  "${recordings}/opus-13ch-family255.ogg"
"${generator}" --audio pcm --channels 2 --rate 16000 --duration 30 "${recordings}/pcm-float-2ch.ogg"
build/bench/bench/bench_decoders "$@" "${recordings}"
