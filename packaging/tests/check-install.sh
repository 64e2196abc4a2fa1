#!/usr/bin/env bash
# check-install.sh BUILD_DIR VERSION BUILD_TYPE LIBDIR RECORDING: installs the build into a
# temporary DESTDIR under /usr/local and checks what a user and a developer
# find there: the layout (and nothing else: no generator, no test programs),
# the library's soname, the desktop entry and AppStream metadata through
# their validators, the manual pages through man, both programs' --version,
# and a C program built against the installed header and library, once
# through the installed .pc file and once through find_package, that plays
# RECORDING through the installed library.
set -euo pipefail
build=$1
version=$2
build_type=$(tr '[:upper:]' '[:lower:]' <<<"$3")
libdir=$4
recording=$5
source=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "${work}"' EXIT
stage=${work}/stage
prefix=/usr/local
root=${stage}${prefix}
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

DESTDIR=${stage} cmake --install "${build}" --prefix "${prefix}" >"${work}/install.log"

# The layout: exactly these files and links.
major=${version%%.*}
library_version=$(cut -d. -f1-3 <<<"${version}")
expected=$(sort <<EXPECTED
bin/veradin-cli
bin/veradin-player-gui
include/veradin_player.h
${libdir}/cmake/VeradinPlayer/VeradinPlayerConfig.cmake
${libdir}/cmake/VeradinPlayer/VeradinPlayerConfigVersion.cmake
${libdir}/cmake/VeradinPlayer/VeradinPlayerTargets-${build_type}.cmake
${libdir}/cmake/VeradinPlayer/VeradinPlayerTargets.cmake
${libdir}/libveradin-player.so
${libdir}/libveradin-player.so.${major}
${libdir}/libveradin-player.so.${library_version}
${libdir}/pkgconfig/veradin-player.pc
share/applications/pl.veradin.Player.desktop
share/doc/libveradin-player-dev/changelog.gz
share/doc/libveradin-player-dev/copyright
share/doc/libveradin-player${major}/changelog.gz
share/doc/libveradin-player${major}/copyright
share/doc/veradin-player/changelog.gz
share/doc/veradin-player/copyright
share/icons/hicolor/128x128/apps/pl.veradin.Player.png
share/icons/hicolor/scalable/apps/pl.veradin.Player.svg
share/man/man1/veradin-cli.1.gz
share/man/man1/veradin-player-gui.1.gz
share/metainfo/pl.veradin.Player.metainfo.xml
EXPECTED
)
actual=$(cd "${root}" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
if [ "$(find "${stage}" -mindepth 1 -maxdepth 1)" != "${stage}/usr" ] ||
  [ "${actual}" != "${expected}" ]; then
  fail "installed files differ from the layout:"
  diff <(echo "${expected}") <(echo "${actual}") >&2 || true
fi
[ -L "${root}/${libdir}/libveradin-player.so" ] && [ -L "${root}/${libdir}/libveradin-player.so.${major}" ] ||
  fail "the unversioned and soname files are not links"
soname=$(readelf -d "${root}/${libdir}/libveradin-player.so.${library_version}" |
  sed -n 's/.*(SONAME).*\[\(.*\)\]/\1/p')
[ "${soname}" = "libveradin-player.so.${major}" ] || fail "soname '${soname}'"
if readelf -d "${root}/bin/veradin-cli" "${root}/bin/veradin-player-gui" |
  grep -E '\((RPATH|RUNPATH)\)' >&2; then
  fail "installed programs keep the build tree's library path"
fi

# The desktop entry and AppStream metadata, as the desktop's tools read them.
desktop=${root}/share/applications/pl.veradin.Player.desktop
metainfo=${root}/share/metainfo/pl.veradin.Player.metainfo.xml
desktop-file-validate "${desktop}" || fail "desktop-file-validate"
appstreamcli validate --no-net "${metainfo}" >"${work}/appstream.log" 2>&1 ||
  { cat "${work}/appstream.log" >&2; fail "appstreamcli validate"; }
grep -qx 'Exec=veradin-player-gui %f' "${desktop}" || fail "Exec line"
for type in audio/ogg video/ogg audio/x-matroska video/x-matroska video/webm audio/webm \
  audio/x-opus+ogg audio/x-speex+ogg audio/x-speex; do
  grep -qE "^MimeType=(.*;)?${type//+/\\+};" "${desktop}" || fail "MimeType lacks ${type}"
done
grep -q "<release version=\"${version}\"" "${metainfo}" || fail "no AppStream release ${version}"
# Every screenshot named is one of packaging/screenshots, to be published.
for picture in $(sed -n 's|.*<image[^>]*>.*/\([^/<]*\)</image>.*|\1|p' "${metainfo}"); do
  [ -f "${source}/../screenshots/${picture}" ] || fail "no screenshot ${picture}"
done

# The manual pages, as man formats them: no warnings, and the version.
for page in veradin-cli veradin-player-gui; do
  file=${root}/share/man/man1/${page}.1.gz
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "${file}" 2>&1 >"${work}/${page}.txt") ||
    fail "man ${page}"
  [ -z "${warnings}" ] || fail "man ${page} warns: ${warnings}"
  grep -q "Veradin Player ${version}" "${work}/${page}.txt" || fail "${page}(1) lacks the version"
done
for option in --speed --master --volume --mute --start --for --json --from --to --verbose --log; do
  grep -q -- "${option}" "${work}/veradin-cli.txt" || fail "veradin-cli(1) lacks ${option}"
done

# The installed programs find the installed library and know the version.
export LD_LIBRARY_PATH=${root}/${libdir}
for program in veradin-cli veradin-player-gui; do
  answer=$("${root}/bin/${program}" --version | head -n 1)
  [ "${answer}" = "${program} (Veradin Player) ${version}" ] ||
    fail "${program} --version says '${answer}'"
done

# A developer's C program through the installed .pc file ...
export PKG_CONFIG_PATH=${root}/${libdir}/pkgconfig PKG_CONFIG_SYSROOT_DIR=${stage}
[ "$(pkg-config --modversion veradin-player)" = "${version}" ] || fail "pkg-config version"
# shellcheck disable=SC2046
cc -std=c11 -Wall -Wextra -Werror -o "${work}/pc-client" "${source}/InstalledClient.c" \
  $(pkg-config --cflags veradin-player) $(pkg-config --libs veradin-player)
# ... and through find_package.
cmake -S "${source}/cmake-client" -B "${work}/cmake-client" -DCMAKE_PREFIX_PATH="${root}" \
  -DCMAKE_BUILD_TYPE=Release >"${work}/cmake-client.log" 2>&1 &&
  cmake --build "${work}/cmake-client" >>"${work}/cmake-client.log" 2>&1 ||
  { cat "${work}/cmake-client.log" >&2; fail "find_package(VeradinPlayer)"; }
for client in "${work}/pc-client" "${work}/cmake-client/installed-client"; do
  [ -x "${client}" ] || continue
  # The installed library, not the build tree's.
  grep -q "${root}/${libdir}/libveradin-player.so.${major}" < <(ldd "${client}") ||
    fail "$(basename "${client}") does not load the installed library"
  rm -f "${VERADIN_CAPTURE_FILE}"
  said=$("${client}" "${recording}" 2>"${work}/client.err") || fail "${client} failed"
  [[ "${said}" =~ ^interface\ ${major},\ [0-9]+\ channels,\ [0-9]+\ ms,\ played$ ]] ||
    fail "$(basename "${client}") says '${said}'"
  [ -s "${VERADIN_CAPTURE_FILE}" ] || fail "$(basename "${client}") played no sound"
  [ ! -s "${work}/client.err" ] || { cat "${work}/client.err" >&2; fail "engine log on standard error"; }
done

[ "${failures}" -eq 0 ] || exit 1
echo "installed layout, validators, manuals, versions and both clients: OK"
