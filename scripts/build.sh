#!/usr/bin/env bash
# Configures and builds the program, its tests and benchmarks into build/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TV_BUILD_DIR:-$root/build}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${TV_BUILD_TYPE:-Release}" \
  -DTV_BUILD_BENCH="${TV_BUILD_BENCH:-ON}" -DCMAKE_CXX_FLAGS="${TV_CXX_FLAGS:-}" >/dev/null
cmake --build "$build" -j "$(nproc)"
