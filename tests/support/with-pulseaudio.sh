#!/usr/bin/env bash
# Runs a command with a private PulseAudio server whose only sink is a null
# sink named "paced": a sound device paced in real time on a machine without
# sound card. ALSA's default device goes to that server for the command.
# --rate=N runs the sink at N Hz (48,000 by default), so that the player's
# sound is resampled as on a desktop whose card runs at another rate.
set -euo pipefail
rate=48000
if [[ "${1:-}" == --rate=* ]]; then
  rate=${1#--rate=}
  shift
fi
work=$(mktemp -d)
export HOME="${work}" XDG_RUNTIME_DIR="${work}/run" JACK_NO_START_SERVER=1
mkdir -p "${XDG_RUNTIME_DIR}"
printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' > "${work}/.asoundrc"
cleanup() {
  pulseaudio --kill >/dev/null 2>&1 || true
  rm -rf "${work}"
}
trap cleanup EXIT
# The sink's pacing and the player's threads go before other work on a busy
# machine (as a desktop's sound server and player do), so that a late wake-up
# does not pass for a gap or a lost pause in what the sink played. Where
# priorities cannot be raised, both run as they are.
pulseaudio -D --exit-idle-time=-1 -n --high-priority=yes --realtime=yes \
  --load="module-null-sink sink_name=paced rate=${rate}" --load=module-native-protocol-unix \
  --load=module-always-sink 2>/dev/null
for _ in $(seq 50); do
  pactl info >/dev/null 2>&1 && break
  sleep 0.1
done
nice -n -10 "$@"
