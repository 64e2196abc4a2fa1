#!/usr/bin/env bash
# Runs a command with XDG data, config and runtime directories of its own, so
# that tests neither read nor leave the user's settings, logs and sockets.
set -uo pipefail
dir=$(mktemp -d)
trap 'rm -rf "${dir}"' EXIT
mkdir -p "${dir}/data" "${dir}/config" "${dir}/runtime"
chmod 700 "${dir}/runtime"
export XDG_DATA_HOME="${dir}/data" XDG_CONFIG_HOME="${dir}/config" XDG_RUNTIME_DIR="${dir}/runtime"
"$@"
exit $?
