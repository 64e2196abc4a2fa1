#!/usr/bin/env bash
# Builds the benchmarks in Release, makes ten-second 1280x720 25 fps
# recordings of each video codec and runs the video benchmark (the decoding
# path against the bare codec library, process CPU time).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERADIN_BUILD_BENCH=ON \
  -DVERADIN_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target bench_video make-recording -j"$(nproc)"
recordings=build/bench/recordings
mkdir -p "${recordings}"
generator=build/bench/tools/make-recording/make-recording
for codec in theora vp8 vp9 dirac; do
  "${generator}" --audio none --video "${codec}" --size 1280x720 --duration 10 \
    "${recordings}/${codec}-720p.ogg"
done
build/bench/bench/bench_video "$@" "${recordings}" | tee "${recordings}/video.txt"
# CPU seconds per second of video, and the path's cost as a ratio to the floor.
awk '/^BM_(stream|floor)\// { split($1, n, "/"); cpu[n[1] "/" n[2]] = $4; codecs[n[2]] = 1 }
  END { for (c in codecs) if (("BM_floor/" c) in cpu && ("BM_stream/" c) in cpu)
    printf "%-7s path %7.1f ms, library %7.1f ms CPU per 10 s of video: ratio %.2f\n", c,
           cpu["BM_stream/" c], cpu["BM_floor/" c], cpu["BM_stream/" c] / cpu["BM_floor/" c] }' \
  "${recordings}/video.txt"
