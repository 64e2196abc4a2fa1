#!/usr/bin/env bash
# Starts the program in a directory whose config.ini holds a phraseMaxLength
# that is not a number, waits for the warning box, closes it with Escape and
# expects exit status 1.
set -uo pipefail
program=$1
dir=$(mktemp -d)
trap 'rm -rf "${dir}"' EXIT
printf 'phraseMaxLength=abc\n' >"${dir}/config.ini"
cd "${dir}"
"${program}" >"${dir}/out.log" 2>&1 &
pid=$!
if ! window=$(timeout 30 xdotool search --sync --name 'Błąd aplikacji' | head -n 1); then
  echo "no warning box appeared"
  kill "${pid}" 2>/dev/null
  exit 1
fi
xdotool windowfocus --sync "${window}" key Escape
status=0
timeout 30 tail --pid="${pid}" -f /dev/null || status=$?
if [ "${status}" -ne 0 ]; then
  echo "the program did not end after the box was closed"
  kill -9 "${pid}"
  exit 1
fi
wait "${pid}"
status=$?
if [ "${status}" -ne 1 ]; then
  echo "exit status ${status}, expected 1"
  cat "${dir}/out.log"
  exit 1
fi
echo "warning box shown and closed; exit status 1"
