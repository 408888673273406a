#!/usr/bin/env bash
# Installs what is missing, builds the test tree and runs the whole test suite.
# Headless tests run with the offscreen platform; GL tests need a display, so
# the whole run happens inside one Xvfb server unless a display is already set.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" test
cd "$root/build/test"
jobs="${VELDRA_JOBS:-$(nproc)}"
if [ -n "${DISPLAY:-}" ]; then
  ctest --output-on-failure -j "$jobs" "$@"
else
  xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs" "$@"
fi
