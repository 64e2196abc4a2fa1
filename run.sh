#!/usr/bin/env bash
# Installs what is needed, builds in Release and opens the desktop program on
# a recording: the file given as the first argument, or a demo hearing made for
# the occasion (VP8 picture, 13 named microphone channels, a transcript with
# the request's details and the clerk's and judge's notes beside it, in
# Polish). Without a display the recording plays through `veradin-cli play`
# instead; extra arguments go to it (try --speed 2, --mute 0, --volume 3=0.5;
# keys: space, left/right, 1/2/3, m, q).
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
build=build/run
cmake -S . -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVERADIN_BUILD_TESTS=OFF >/dev/null
cmake --build "${build}" --target veradin-player-gui veradin-cli make-recording -j"$(nproc)"

file=${1:-}
[ $# -gt 0 ] && shift
if [ -z "${file}" ]; then
  file=$(tools/make-demo/make-demo.sh "${build}/tools/make-recording/make-recording" \
    "${build}/demo" 300)
  echo "Demo hearing in ${build}/demo: the clerk's and judge's notes open with the"
  echo "recording; open the transcript with \"Otwórz transkrypcję\" (rozprawa-transkrypcja.xml)."
fi

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "${build}/app/veradin-player-gui" "${file}"
fi

cat <<HINT
No display (neither DISPLAY nor WAYLAND_DISPLAY is set), so the window cannot open
here: playing ${file} through veradin-cli instead.
To run the window in a virtual display and look at it through screenshots:
  xvfb-run -a -s "-screen 0 1280x800x24" ${build}/app/veradin-player-gui ${file}
  tests/gui/screenshots.sh ${build}      (saves pictures of the window and its dialogs)
HINT
exec "${build}/tools/veradin-cli/veradin-cli" play "${file}" "$@"
