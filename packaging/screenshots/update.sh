#!/usr/bin/env bash
# update.sh [BUILD_DIR]: remakes the AppStream screenshots in this directory
# from tests/gui/screenshots.sh, cropped to the 1000 x 700 window. Publish
# them under the metadata's screenshot address for the release.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
shots=$(mktemp -d)
trap 'rm -rf "${shots}"' EXIT
"${here}/../../tests/gui/screenshots.sh" "${1:-${here}/../../build/release}" "${shots}" >/dev/null
for pair in 01-playing:playing 05-transcript-and-notes:transcript-and-notes \
  09-mixer-dialog:mixer 14-search:search; do
  convert "${shots}/${pair%%:*}.png" -crop 1000x700+140+50 +repage -strip "${here}/${pair#*:}.png"
done
