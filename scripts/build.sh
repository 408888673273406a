#!/usr/bin/env bash
# Configures and builds one build tree.
# Usage: scripts/build.sh release|test|relwithdebinfo|asan|tsan|bench
# (relwithdebinfo: the tests in an optimised build with debug information)
# The trees live in build/<kind>; ccache keeps its cache outside the clone.
set -euo pipefail
kind="${1:-release}"
root="$(cd "$(dirname "$0")/.." && pwd)"
dir="$root/build/$kind"

export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/veldra-ccache}"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# Paths relative to the clone, so clones and worktrees in other folders share the cache.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
export CCACHE_NOHASHDIR=1

case "$kind" in
  release) btype=Release; extra=(-DVELDRA_BUILD_TESTS=OFF) ;;
  test)    btype=Debug;   extra=(-DVELDRA_BUILD_TESTS=ON) ;;
  relwithdebinfo) btype=RelWithDebInfo; extra=(-DVELDRA_BUILD_TESTS=ON) ;;
  asan)    btype=Debug;   extra=(-DVELDRA_BUILD_TESTS=ON -DVELDRA_SANITIZE=ON) ;;
  tsan)    btype=Debug;   extra=(-DVELDRA_BUILD_TESTS=ON -DVELDRA_SANITIZE_THREAD=ON) ;;
  bench)   btype=Release; extra=(-DVELDRA_BUILD_TESTS=OFF -DVELDRA_BUILD_BENCH=ON) ;;
  *) echo "unknown build kind: $kind" >&2; exit 2 ;;
esac

jobs="${VELDRA_JOBS:-$(nproc)}"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$btype" "${extra[@]}"
fi
# New Q_OBJECT headers picked up by the source globs are not always seen by
# automoc in an existing tree; its scan is cheap, so let it rescan every time.
rm -f "$dir"/*_autogen/timestamp "$dir"/tests/*_autogen/timestamp
cmake --build "$dir" -j "$jobs"
