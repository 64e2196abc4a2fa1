#!/usr/bin/env bash
# Installs every Debian package that building, testing and benchmarking need.
# Idempotent: packages already present are left alone and the package lists are
# refreshed only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config git
  clang clang-format libclang-rt-14-dev
  # test and benchmark frameworks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # container and codec libraries of the engine
  libogg-dev libvorbis-dev libopus-dev libspeex-dev libtheora-dev libvpx-dev
  # the Ogg Opus writer of rendered fragments
  libopusenc-dev
  libavcodec-dev libavutil-dev
  # the desktop program's picture conversion and scaling for the software scene graph
  libyuv-dev
  # sound output (PortAudio, and the ALSA and JACK libraries under it whose
  # messages the engine quiets) and the time stretcher
  portaudio19-dev libasound2-dev libjack-jackd2-dev libfftw3-dev
  # reference decoders and writers used by the tests
  ffmpeg mkvtoolnix
  # the benchmark suite's reference player and its CPU and memory measure
  mpv time
  # a sound device for tests on machines without a sound card: private sound
  # servers with a null sink, PulseAudio itself and PipeWire with its session
  # manager, its PulseAudio server and a private D-Bus session bus
  alsa-utils libasound2-plugins pulseaudio pulseaudio-utils
  pipewire pipewire-pulse wireplumber dbus-daemon
  # the desktop program: Qt 5 and the QML modules its views import
  qtbase5-dev qtdeclarative5-dev qtquickcontrols2-5-dev qtmultimedia5-dev
  qtdeclarative5-dev-tools libqt5svg5
  qml-module-qtquick2 qml-module-qtquick-window2 qml-module-qtquick-layouts
  qml-module-qtquick-controls2 qml-module-qtquick-templates2 qml-module-qtquick-controls
  qml-module-qtmultimedia qml-module-qtquick-dialogs qml-module-qtquick-privatewidgets
  qml-module-qt-labs-folderlistmodel qml-module-qt-labs-settings
  qml-module-qtgraphicaleffects qml-module-qtqml-models2 qml-module-qttest
  # Qt's own Polish texts for its standard dialogs
  qttranslations5-l10n
  # its icons rendered at build time, and its tests and screenshots in a
  # virtual display with software OpenGL
  librsvg2-bin libgl1-mesa-dri xvfb xauth x11-utils x11-xserver-utils xdotool imagemagick poppler-utils
  fonts-dejavu-core
  # a reader of the CSV export independent of the program
  python3
  # a window manager, for the window tests with focus as on a desktop
  openbox
  # installing and packaging: the desktop entry's and AppStream's validators,
  # the Debian package's dependencies (dpkg-shlibdeps, file) and its checker
  # with the manual page tools it runs
  desktop-file-utils appstream dpkg-dev file lintian man-db groff-base
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The desktop program's button icons: Material Design glyphs from npm at the
# versions pinned in the lock file (node and npm come with the machine).
icons="$(dirname "$0")/../app/resources/icons"
if [ ! -f "${icons}/node_modules/.package-lock.json" ] ||
  [ "${icons}/package-lock.json" -nt "${icons}/node_modules/.package-lock.json" ]; then
  (cd "${icons}" && npm ci --no-audit --no-fund --loglevel=error)
fi
