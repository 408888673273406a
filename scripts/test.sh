#!/usr/bin/env bash
# Installs what is missing, builds the test tree and runs the whole test suite.
# Headless tests run with the offscreen platform; GL tests need a display, so
# the whole run happens inside one Xvfb server unless a display is already set.
# Without CTest arguments each test binary runs once whole in one process (the
# two side by side), then CTest runs the headless tests again one test per
# process, with the end-to-end runs: headless tests must neither depend on
# what an earlier test left behind nor leave anything behind for a later one.
# GL tests run once, whole, where a process for each would cost three times
# as long; "ctest -L gl" runs them one per process.  With CTest arguments only
# CTest runs, with those arguments.
# VELDRA_TEST_KIND names another build kind with tests (relwithdebinfo, asan,
# tsan); the default is the Debug tree "test".
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
kind="${VELDRA_TEST_KIND:-test}"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" "$kind"
cd "$root/build/$kind"
jobs="${VELDRA_JOBS:-$(nproc)}"

# One binary whole, its output in the log; an hour at most.
run_whole() {
  local bin="$1" platform="$2" log="$3"
  QT_QPA_PLATFORM="$platform" timeout 3600 "$bin" >"$log" 2>&1
}

# What a whole run says: the count passed, or each failure with the lines that
# say what differed.
report_whole() {
  local bin="$1" log="$2" code="$3"
  if [ "$code" -eq 0 ]; then
    echo "$bin whole: $(grep -E '^\[  PASSED  \]' "$log" | tail -1)"
    return 0
  fi
  echo "$bin whole: FAILED (exit code $code)"
  grep -E -A12 'Failure$' "$log" | cut -c1-300 || true
  grep -E '^\[  FAILED  \]' "$log" || tail -40 "$log"
  return 1
}

run_suite() {
  local jobs="$1"
  shift
  local failed=0
  if [ "$#" -eq 0 ]; then
    local headless gl headless_code=0 gl_code=0
    headless="$(mktemp)"
    gl="$(mktemp)"
    run_whole bin/veldra_tests offscreen "$headless" &
    local headless_pid=$!
    if [ -x bin/veldra_gltests ]; then
      run_whole bin/veldra_gltests xcb "$gl" || gl_code=$?
    fi
    wait "$headless_pid" || headless_code=$?
    report_whole bin/veldra_tests "$headless" "$headless_code" || failed=1
    if [ -x bin/veldra_gltests ]; then
      report_whole bin/veldra_gltests "$gl" "$gl_code" || failed=1
    fi
    rm -f "$headless" "$gl"
    set -- -LE gl
  fi
  ctest --output-on-failure -j "$jobs" "$@" || failed=1
  return "$failed"
}

if [ -n "${DISPLAY:-}" ]; then
  run_suite "$jobs" "$@"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c "$(declare -f run_whole report_whole run_suite); run_suite \"\$@\"" run_suite "$jobs" "$@"
fi
