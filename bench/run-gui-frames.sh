#!/usr/bin/env bash
# Builds the picture delivery benchmark in Release, makes a 20-second
# 1920x1080 25 fps VP8 recording without sound (it plays on the video clock,
# in real time) and prints the CPU time one picture costs on the
# user-interface thread and on the engine's video thread.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERADIN_BUILD_BENCH=ON \
  -DVERADIN_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target gui-frame-delivery make-recording -j"$(nproc)"
recordings=build/bench/recordings
mkdir -p "${recordings}"
recording=${recordings}/vp8-1080p-20s.ogg
[ -f "${recording}" ] || build/bench/tools/make-recording/make-recording --audio none \
  --video vp8 --size 1920x1080 --duration 20 --loop 2 "${recording}"
runtime=$(mktemp -d)
trap 'rm -rf "${runtime}"' EXIT
XDG_RUNTIME_DIR=${runtime} QT_QPA_PLATFORM=offscreen build/bench/bench/gui-frame-delivery "${recording}"
