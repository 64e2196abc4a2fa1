#!/usr/bin/env bash
# run-in-display.sh WIDTHxHEIGHT COMMAND...: runs a window test in its own
# virtual display (software OpenGL) with private settings and data
# directories, and a paced silent sound device. VERADIN_WINDOW_MANAGER=openbox
# runs it under a window manager (in-display.sh).
set -euo pipefail
screen=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
export XDG_CONFIG_HOME="${work}/config" XDG_DATA_HOME="${work}/data"
"${here}/../../../tests/support/with-pulseaudio.sh" bash -c \
  'chmod 700 "${XDG_RUNTIME_DIR}" && exec xvfb-run -a -s "-screen 0 $0x24" "$@"' "${screen}" \
  "${here}/in-display.sh" "$@"
