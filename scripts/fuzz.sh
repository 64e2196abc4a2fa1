#!/usr/bin/env bash
# Builds every libFuzzer target (clang, AddressSanitizer + UndefinedBehaviorSanitizer) and runs
# each for FUZZ_SECONDS (default 60) on a copy of its seed corpus. The seeds of the Ogg and the
# decoder targets are generated from the fixture recordings and the real-world Ogg files; the
# Matroska targets start from the Matroska and WebM recordings and real-world files; the
# annotation and transcript reader targets from example files in the repository. Exits
# non-zero when a target finds a crash, a leak or a timeout; the reproducer is left in
# build/fuzz/findings/<target>/. As many targets run at once as there are cores.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-60}
dir=build/fuzz
jobs=$(nproc)

CC=clang CXX=clang++ cmake -S . -B "${dir}" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVERADIN_BUILD_FUZZ=ON -DVERADIN_SANITIZE=address -DVERADIN_BUILD_TESTS=ON >/dev/null
# Only the fuzz targets, the generator and the seed tool: the tests stay unbuilt.
targets=$(cmake --build "${dir}" --target help | sed -n 's/^\(fuzz-[^:]*\):.*/\1/p')
cmake --build "${dir}" -j"${jobs}" --target ${targets} ogg-fuzz-seeds decoder-fuzz-seeds \
  make-recording

# Seeds: the generator's recordings and the real-world Ogg files.
ctest --test-dir "${dir}" -R '^fixtures\.generate$' --output-on-failure >/dev/null
rm -rf "${dir}/corpus" "${dir}/findings"
mkdir -p "${dir}/corpus/fuzz-ogg-demuxer" "${dir}/corpus/fuzz-ogg-headers"
"${dir}/engine/demuxers/ogg/fuzz/ogg-fuzz-seeds" "${dir}/corpus/fuzz-ogg-demuxer" \
  "${dir}/corpus/fuzz-ogg-headers" "${dir}"/fixtures/*.ogg ../shared/testdata/external/*.ogg \
  ../shared/testdata/external/*.opus ../shared/testdata/external/*.spx \
  ../shared/testdata/external/*.oggtheora 2>/dev/null
mkdir -p "${dir}/corpus/fuzz-audio-headers" "${dir}/corpus/fuzz-video-headers"
"${dir}/engine/decoder/fuzz/decoder-fuzz-seeds" "${dir}/corpus/fuzz-audio-headers" \
  "${dir}/corpus/fuzz-video-headers" "${dir}"/fixtures/*.ogg ../shared/testdata/external/*.ogg \
  ../shared/testdata/external/*.opus ../shared/testdata/external/*.spx \
  ../shared/testdata/external/*.oggtheora 2>/dev/null
# The Opus streams target reads the audio targets' input layout.
mkdir -p "${dir}/corpus/fuzz-opus-streams"
cp "${dir}/corpus/fuzz-audio-headers"/* "${dir}/corpus/fuzz-opus-streams/" 2>/dev/null || true
for name in fuzz-matroska-demuxer fuzz-ebml-reader; do
  mkdir -p "${dir}/corpus/${name}"
  find "${dir}/fixtures" ../shared/testdata/external -maxdepth 2 -size -256k \
    \( -name '*.mkv' -o -name '*.mka' -o -name '*.webm' \) -exec cp -t "${dir}/corpus/${name}" {} +
done

# The annotation and transcript readers start from the example files beside them.
mkdir -p "${dir}/corpus/fuzz-annotation-reader" "${dir}/corpus/fuzz-transcript-reader"
cp app/annotations/fuzz/seeds/*.xml "${dir}/corpus/fuzz-annotation-reader/"
cp app/transcripts/fuzz/seeds/*.xml "${dir}/corpus/fuzz-transcript-reader/"

# fuzz_one TARGET: runs one target; its whole output goes to its own log, printed after it.
fuzz_one() {
  local target=$1 name
  name=$(basename "${target}")
  mkdir -p "${dir}/corpus/${name}" "${dir}/findings/${name}"
  if ! "${target}" -max_total_time="${seconds}" -timeout=20 -rss_limit_mb=2048 \
      -close_fd_mask=2 -print_final_stats=1 \
      -artifact_prefix="${dir}/findings/${name}/" "${dir}/corpus/${name}" \
      >"${dir}/findings/${name}.log" 2>&1; then
    cat "${dir}/findings/${name}.log"
    echo "=== ${name}: FINDING in ${dir}/findings/${name}/"
    return 1
  fi
  cat "${dir}/findings/${name}.log"
  echo "=== ${name}: ${seconds} s"
}

# One target per core at a time: each still runs its whole time.
status=0
running=0
while IFS= read -r target; do
  if [ "${running}" -ge "${jobs}" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
  fuzz_one "${target}" &
  running=$((running + 1))
done < <(find "${dir}/engine" "${dir}/app" -type f -executable -name 'fuzz-*' | sort)
while [ "${running}" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
exit "${status}"
