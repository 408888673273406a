#!/usr/bin/env bash
# Installs what is missing, builds the test tree and runs the whole test suite.
# Headless tests run with the offscreen platform; GL tests need a display, so
# the whole run happens inside one Xvfb server unless a display is already set.
# Without CTest arguments every test binary also runs once whole in one
# process, before CTest runs one test per process: tests must not depend on
# what an earlier test left behind.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" test
cd "$root/build/test"
jobs="${VELDRA_JOBS:-$(nproc)}"

run_suite() {
  local jobs="$1"
  shift
  local failed=0
  if [ "$#" -eq 0 ]; then
    local bin platform log
    for bin in bin/veldra_tests bin/veldra_gltests; do
      [ -x "$bin" ] || continue
      platform=offscreen
      [ "$bin" = bin/veldra_gltests ] && platform=xcb
      log="$(mktemp)"
      if QT_QPA_PLATFORM="$platform" "$bin" >"$log" 2>&1; then
        echo "$bin whole: $(grep -E '^\[  PASSED  \]' "$log" | tail -1)"
      else
        echo "$bin whole: FAILED"
        # Each failure with the lines that say what differed.
        grep -E -A12 'Failure$' "$log" | cut -c1-300 || true
        grep -E '^\[  FAILED  \]' "$log" || tail -40 "$log"
        failed=1
      fi
      rm -f "$log"
    done
  fi
  ctest --output-on-failure -j "$jobs" "$@" || failed=1
  return "$failed"
}

if [ -n "${DISPLAY:-}" ]; then
  run_suite "$jobs" "$@"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c "$(declare -f run_suite); run_suite \"\$@\"" run_suite "$jobs" "$@"
fi
