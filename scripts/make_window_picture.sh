#!/usr/bin/env bash
# Makes docs/veldra-window.png, the README's picture: the release build of the
# program on a copy of rdkit-data's egfr.sdf, in a fresh home under Xvfb.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" release
mkdir -p "$root/build/picture"
xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/python3 "$root/tests/smoke/window_picture.py" \
  --binary "$root/build/release/bin/veldra" --artefacts "$root/build/picture" --out "$root/docs/veldra-window.png"
