#!/usr/bin/env bash
# Installs what is needed, builds in Release and plays a recording: the file
# given as the first argument, or a demo courtroom recording (13 microphone
# channels of Speex, each named) made for the occasion. Extra arguments go to
# `veradin-cli play` (try --speed 2, --mute 0, --volume 3=0.5; keys: space,
# left/right, 1/2/3, m, q).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
cmake -S . -B build/run -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERADIN_BUILD_TESTS=OFF >/dev/null
cmake --build build/run --target veradin-cli make-recording -j"$(nproc)"

file=${1:-}
[ $# -gt 0 ] && shift
if [ -z "${file}" ]; then
  file=build/run/courtroom-demo.ogg
  build/run/tools/make-recording/make-recording --audio speex --channels 13 \
    --duration 20 --loop 4 "${file}"
fi
exec build/run/tools/veradin-cli/veradin-cli play "${file}" "$@"
