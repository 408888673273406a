#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it.
# With no file named it opens a copy of a real SD file from rdkit-data, kept in
# a writable sample folder (the program writes its data folder beside the file).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/deps.sh"
"$root/scripts/build.sh" release

args=("$@")
if [ ${#args[@]} -eq 0 ]; then
  samples="${VELDRA_SAMPLES:-$HOME/veldra-samples}"
  mkdir -p "$samples"
  if [ ! -f "$samples/bzr.sdf" ]; then
    cp /usr/share/RDKit/Projects/DbCLI/testData/bzr.sdf "$samples/bzr.sdf"
  fi
  args=("$samples/bzr.sdf")
fi

app="$root/build/release/bin/veldra"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting Veldra inside Xvfb (stop it with Ctrl+C)."
  exec xvfb-run -a -s "-screen 0 1600x1000x24" "$app" "${args[@]}"
fi
exec "$app" "${args[@]}"
