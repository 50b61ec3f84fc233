#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything and
# runs every test twice: in the release build, then in a debug build with
# AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/check-format.sh"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

build="${TV_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh"
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 600)

if [ "${TV_SKIP_SANITIZERS:-0}" != 1 ]; then
  asan="${TV_ASAN_BUILD_DIR:-$root/build-asan}"
  # Line tables (-g1) are all the sanitizers' reports need, and compile and
  # link faster than full debug information.
  TV_BUILD_DIR="$asan" TV_BUILD_TYPE=Debug TV_BUILD_BENCH=OFF TV_DEBUG_FLAGS="-g1" \
    TV_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
    bash "$root/scripts/build.sh"
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
  (cd "$asan" && ctest --output-on-failure -j "$(nproc)" --timeout 900)
fi
