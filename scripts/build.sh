#!/usr/bin/env bash
# Configures and builds the program, its tests and benchmarks into build/;
# TV_BUILD_TARGETS, when set, names the only targets to build.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TV_BUILD_DIR:-$root/build}"
extra=()
# TV_DEBUG_FLAGS replaces the debug build's own flags (-g).
if [ -n "${TV_DEBUG_FLAGS:-}" ]; then extra+=(-DCMAKE_CXX_FLAGS_DEBUG="$TV_DEBUG_FLAGS"); fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${TV_BUILD_TYPE:-Release}" \
  -DTV_BUILD_BENCH="${TV_BUILD_BENCH:-ON}" -DCMAKE_CXX_FLAGS="${TV_CXX_FLAGS:-}" \
  "${extra[@]}" >/dev/null
targets=()
if [ -n "${TV_BUILD_TARGETS:-}" ]; then read -r -a targets <<<"--target $TV_BUILD_TARGETS"; fi
cmake --build "$build" -j "$(nproc)" "${targets[@]}"
