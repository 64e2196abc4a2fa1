#!/usr/bin/env bash
# check-package.sh BUILD_DIR VERSION LIBDIR SOURCE_DIR QML_DIR: builds the Debian packages
# from the built tree with cpack, reads their contents and control fields
# with dpkg-deb, checks that the program's package depends on every QML
# module the window imports, and runs lintian, which must report no errors.
# As root, where the packages are not installed yet, also installs them,
# runs the installed programs and a pkg-config query, and removes them again.
set -euo pipefail
build=$(cd "$1" && pwd)
version=$2
libdir=usr/$3
source=$4
qml=$5
work=$(mktemp -d)
installed=""
cleanup() {
  if [ -n "${installed}" ]; then
    dpkg --purge ${installed} >/dev/null || true
  fi
  rm -rf "${work}"
}
trap cleanup EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

major=${version%%.*}
arch=$(dpkg --print-architecture)
programs=veradin-player
library=libveradin-player${major}
development=libveradin-player-dev
cpack -G DEB --config "${build}/CPackConfig.cmake" -B "${work}" >"${work}/cpack.log" 2>&1 ||
  { cat "${work}/cpack.log" >&2; exit 1; }
deb() { echo "${work}/$1_${version}_${arch}.deb"; }
for package in ${programs} ${library} ${development}; do
  [ -f "$(deb "${package}")" ] || { ls "${work}" >&2; fail "no package ${package}"; }
done
[ "${failures}" -eq 0 ] || exit 1

# contains PACKAGE PATH...: dpkg-deb -c lists each path.
contains() {
  local package=$1
  shift
  dpkg-deb -c "$(deb "${package}")" >"${work}/${package}.contents"
  awk '{print $6}' "${work}/${package}.contents" >"${work}/${package}.list"
  for path in "$@"; do
    grep -qx "./${path}" "${work}/${package}.list" || fail "${package} lacks ${path}"
  done
}
contains ${programs} usr/bin/veradin-player-gui usr/bin/veradin-cli \
  usr/share/applications/pl.veradin.Player.desktop \
  usr/share/metainfo/pl.veradin.Player.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/pl.veradin.Player.svg \
  usr/share/icons/hicolor/128x128/apps/pl.veradin.Player.png \
  usr/share/man/man1/veradin-cli.1.gz usr/share/man/man1/veradin-player-gui.1.gz \
  usr/share/doc/${programs}/copyright
contains ${library} "${libdir}/libveradin-player.so.$(cut -d. -f1-3 <<<"${version}")" \
  usr/share/doc/${library}/copyright
contains ${development} usr/include/veradin_player.h ${libdir}/pkgconfig/veradin-player.pc \
  ${libdir}/cmake/VeradinPlayer/VeradinPlayerConfig.cmake usr/share/doc/${development}/copyright
# The soname link and the unversioned link are symbolic links.
grep -q "${libdir}/libveradin-player.so.${major} -> " "${work}/${library}.contents" ||
  fail "${library} lacks the soname link"
grep -q "${libdir}/libveradin-player.so -> " "${work}/${development}.contents" ||
  fail "${development} lacks the link for building"
if grep -qE 'make-recording|-tests?$|fixtures' "${work}/${programs}.list"; then
  fail "test programs in ${programs}"
fi

# Dependencies: the system libraries found by dpkg-shlibdeps, the engine's
# package at this version, and the QML modules the window imports.
depends=$(dpkg-deb -f "$(deb ${programs})" Depends)
for wanted in "${library} (= ${version})" libc6 libqt5qml5 libqt5widgets5 libportaudio2; do
  grep -qF "${wanted}" <<<"${depends}" || fail "${programs} does not depend on ${wanted}: ${depends}"
done
dpkg-deb -f "$(deb ${library})" Depends | grep -q portaudio || fail "${library} lacks PortAudio"
grep -qF "${library} (= ${version})" <<<"$(dpkg-deb -f "$(deb ${development})" Depends)" ||
  fail "${development} does not depend on ${library}"
# An import "A.B 2.3" is found as A/B.2, A.2/B or A/B in Qt's QML directory.
while read -r module major_version; do
  IFS=. read -r -a parts <<<"${module}"
  candidates=()
  for ((last = ${#parts[@]} - 1; last >= 0; --last)); do
    candidate=""
    for ((i = 0; i < ${#parts[@]}; ++i)); do
      candidate+=${candidate:+/}${parts[i]}
      [ "${i}" -eq "${last}" ] && candidate+=.${major_version}
    done
    candidates+=("${candidate}")
  done
  candidates+=("${module//.//}")
  owner=""
  for candidate in "${candidates[@]}"; do
    if [ -f "${qml}/${candidate}/qmldir" ]; then
      owner=$(dpkg -S "${qml}/${candidate}/qmldir" | cut -d: -f1)
      break
    fi
  done
  if [ -z "${owner}" ]; then
    fail "no installed QML module ${module} ${major_version}"
  elif ! grep -qE "(^|, )${owner}( |,|$)" <<<"${depends}" &&
    ! grep -qE "(^|, )${owner}( |,|$)" <<<"$(for p in $(sed 's/([^)]*)//g; s/,/ /g; s/|/ /g' <<<"${depends}"); do
      dpkg-query -W -f='${Depends}\n' "${p}" 2>/dev/null; done)"; then
    fail "${programs} does not bring ${owner} (QML ${module} ${major_version})"
  fi
done < <(sed -n 's/^import \([A-Za-z][A-Za-z0-9.]*\) \([0-9]*\)\..*/\1 \2/p' \
  "${source}"/app/qml/*.qml | grep -v '^Veradin ' | sort -u)

# lintian: no errors; the warnings and notes are shown.
lintian --allow-root --tag-display-limit 0 --display-info \
  "$(deb ${programs})" "$(deb ${library})" "$(deb ${development})" >"${work}/lintian.log" 2>&1 || true
cat "${work}/lintian.log"
if grep -q '^E: ' "${work}/lintian.log"; then
  fail "lintian reports errors"
fi

# Installed for real where this runs as root and nothing of ours is installed.
if [ "$(id -u)" -eq 0 ] && ! dpkg-query -W ${programs} ${library} ${development} >/dev/null 2>&1; then
  installed="${programs} ${library} ${development}"
  dpkg -i "$(deb ${library})" "$(deb ${programs})" "$(deb ${development})" >"${work}/dpkg.log" 2>&1 ||
    { cat "${work}/dpkg.log" >&2; fail "dpkg -i"; }
  env -u LD_LIBRARY_PATH /usr/bin/veradin-cli --version | grep -qx "veradin-cli (Veradin Player) ${version}" ||
    fail "installed veradin-cli --version"
  env -u LD_LIBRARY_PATH /usr/bin/veradin-player-gui --version |
    grep -qx "veradin-player-gui (Veradin Player) ${version}" || fail "installed veradin-player-gui --version"
  [ "$(env -u PKG_CONFIG_PATH pkg-config --modversion veradin-player)" = "${version}" ] ||
    fail "pkg-config does not find the installed engine"
  dpkg --purge ${installed} >/dev/null || fail "dpkg --purge"
  installed=""
  [ ! -e /usr/bin/veradin-cli ] || fail "/usr/bin/veradin-cli left after removal"
else
  echo "not installed: needs root and no installed ${programs}"
fi

[ "${failures}" -eq 0 ] || exit 1
echo "packages, contents, dependencies and lintian: OK"
