#!/usr/bin/env bash
# Runs a command with a private PipeWire server (with its session manager and
# its PulseAudio server, on a private D-Bus session bus) whose default sink is
# a null sink named "paced", as with-pulseaudio.sh does with PulseAudio itself:
# the same player through the same ALSA plugin, timed by another server.
set -euo pipefail
work=$(mktemp -d)
export HOME="${work}" XDG_RUNTIME_DIR="${work}/run" XDG_CONFIG_HOME="${work}/config" \
  XDG_STATE_HOME="${work}/state" JACK_NO_START_SERVER=1
mkdir -p -m 0700 "${XDG_RUNTIME_DIR}"
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "${work}/.asoundrc"
pids=()
cleanup() {
  # In the reverse order of starting: the PulseAudio server and the session
  # manager before PipeWire, the bus last.
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  if [ -n "${bus_pid:-}" ]; then
    kill "${bus_pid}" 2>/dev/null || true
  fi
  rm -rf "${work}"
}
trap cleanup EXIT
bus=$(dbus-daemon --session --fork --print-address=1 --print-pid=1)
bus_pid=$(sed -n 2p <<<"${bus}")
export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"${bus}")
for server in pipewire wireplumber pipewire-pulse; do
  "${server}" >"${work}/${server}.log" 2>&1 &
  pids+=($!)
done
# pactl makes the runtime folder's pulse directory when it finds none, and
# pipewire-pulse refuses to start where that directory exists: ask only once
# the server's socket is there.
ready() {
  [ -S "${XDG_RUNTIME_DIR}/pulse/native" ] && pactl info >/dev/null 2>&1
}
for _ in $(seq 100); do
  ready && break
  sleep 0.1
done
if ! ready || ! pactl load-module module-null-sink sink_name=paced >/dev/null; then
  echo "with-pipewire.sh: the PipeWire servers did not start" >&2
  cat "${work}"/*.log >&2
  exit 1
fi
for _ in $(seq 50); do
  pactl list short sinks | grep -q paced && break
  sleep 0.1
done
pactl set-default-sink paced
nice -n -10 "$@"
