#!/usr/bin/env bash
# in-display.sh COMMAND...: runs COMMAND in the current X display. With
# VERADIN_WINDOW_MANAGER set (openbox), that window manager takes the display
# first, so that windows are activated and focused as on a desktop.
set -euo pipefail
if [ -z "${VERADIN_WINDOW_MANAGER:-}" ]; then
  exec "$@"
fi
"${VERADIN_WINDOW_MANAGER}" >/dev/null 2>&1 &
manager=$!
trap 'kill "${manager}" 2>/dev/null || true' EXIT
# A running window manager names its check window on the root window.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
"$@"
