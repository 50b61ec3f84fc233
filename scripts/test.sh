#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds everything and
# runs every test, in two passes:
#  - the release build: the program and its benchmarks are built as they
#    ship, and the tests named in RELEASE_ONLY below run there;
#  - a debug build with AddressSanitizer and UndefinedBehaviorSanitizer:
#    every other test runs there, where a stray read or write, undefined
#    behaviour or an overflow stops the test that caused it.
# Each pass ends with CTest's summary.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/check-format.sh"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

# The tests that run in the release pass only, with the test programs that
# hold them.  In each, an outside program does nearly all the work
# (LibreOffice reads what the export wrote), so the sanitizers would watch
# our code for a moment and the outside program for the rest.
RELEASE_ONLY='^(ExportTable\.LibreOfficeReadsTheRichTextDifAndSylk|EnquiryDemo\.EveryColumnExportedForWordReadsAsATableInLibreOffice)$'
RELEASE_ONLY_PROGRAMS="tv_export_tests tv_enquiry_tests"

build="${TV_BUILD_DIR:-$root/build}"
if [ "${TV_SKIP_SANITIZERS:-0}" = 1 ]; then
  # Without the sanitized pass, every test runs here.
  bash "$root/scripts/build.sh"
  (cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 600)
  exit 0
fi
TV_BUILD_TARGETS="tallyvane tv_benches $RELEASE_ONLY_PROGRAMS" bash "$root/scripts/build.sh"
(cd "$build" && ctest --output-on-failure -j "$(nproc)" --timeout 600 -R "$RELEASE_ONLY")

asan="${TV_ASAN_BUILD_DIR:-$root/build-asan}"
# Line tables (-g1) are all the sanitizers' reports need, and compile and
# link faster than full debug information.
TV_BUILD_DIR="$asan" TV_BUILD_TYPE=Debug TV_BUILD_BENCH=OFF TV_DEBUG_FLAGS="-g1" \
  TV_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
  bash "$root/scripts/build.sh"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
(cd "$asan" && ctest --output-on-failure -j "$(nproc)" --timeout 900 -E "$RELEASE_ONLY")
