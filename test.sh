#!/usr/bin/env bash
# Installs what is needed, builds and runs every test: a Release build, then
# the engine's and the desktop program's tests under
# AddressSanitizer+UndefinedBehaviorSanitizer (Qt itself uninstrumented), the
# engine's under ThreadSanitizer, then every libFuzzer target for a bounded time
# (FUZZ_SECONDS each, default 30). Exits non-zero when any test fails.
set -uo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh || exit 1

jobs=$(nproc)
passed=0
failed=0
status=0
failures=()

# build DIR LABEL CMAKE_ARGS...: configure, build and run the tests carrying LABEL.
run_suite() {
  local dir=$1 label=$2
  shift 2
  echo "=== ${dir}: configure and build"
  if ! cmake -S . -B "${dir}" -G Ninja "$@" >"${dir}.configure.log" 2>&1; then
    cat "${dir}.configure.log"
    status=1
    return
  fi
  if ! cmake --build "${dir}" -j"${jobs}"; then
    status=1
    return
  fi
  echo "=== ${dir}: tests"
  local log="${dir}.ctest.log"
  local args=(--test-dir "${dir}" --output-on-failure -j"${jobs}" --timeout 600)
  [ -n "${label}" ] && args+=(-L "${label}")
  ctest "${args[@]}" 2>&1 | tee "${log}"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  local name
  while IFS= read -r name; do
    failures+=("${dir}: ${name}")
  done < <(sed -n '/^The following tests FAILED:/,$s/^[[:space:]]*[0-9]* - \(.*\)$/\1/p' "${log}")
  local line total fails
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "${log}" | tail -n 1)
  if [ -n "${line}" ]; then
    fails=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"${line}")
    total=$(sed -E 's/.* tests failed out of ([0-9]+).*/\1/' <<<"${line}")
    passed=$((passed + total - fails))
    failed=$((failed + fails))
  else
    status=1
  fi
}

mkdir -p build
run_suite build/release "" -DCMAKE_BUILD_TYPE=Release
run_suite build/asan 'engine|app' -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERADIN_SANITIZE=address
run_suite build/tsan engine -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVERADIN_SANITIZE=thread

echo "=== fuzzing: ${FUZZ_SECONDS:-30} s per target (whole output in build/fuzz.log)"
fuzz_log=build/fuzz.log
# The fuzzers' progress lines would bury the test results above; only the target lines show.
FUZZ_SECONDS=${FUZZ_SECONDS:-30} ./scripts/fuzz.sh >"${fuzz_log}" 2>&1
fuzz_status=$?
grep -E '^=== fuzz-' "${fuzz_log}"
if [ "${fuzz_status}" -ne 0 ]; then
  status=1
  tail -n 60 "${fuzz_log}"
fi
fuzz_runs=$(grep -cE '^=== fuzz-[^:]+: [0-9]+ s$' "${fuzz_log}" || true)
fuzz_findings=$(grep -cE '^=== fuzz-[^:]+: FINDING' "${fuzz_log}" || true)
while IFS= read -r name; do
  failures+=("fuzzing: ${name}")
done < <(sed -n 's/^=== \(fuzz-[^:]*\): FINDING.*/\1/p' "${fuzz_log}")
passed=$((passed + fuzz_runs - fuzz_findings))
failed=$((failed + fuzz_findings))

if [ "${#failures[@]}" -gt 0 ]; then
  echo "=== failed:"
  printf '  %s\n' "${failures[@]}"
fi
echo "${passed} passed, ${failed} failed"
if [ "${status}" -ne 0 ] && [ "${failed}" -eq 0 ]; then
  echo "a build or test run failed before its tests finished" >&2
fi
exit "${status}"
