#!/usr/bin/env bash
# Installs what is missing, builds and starts Tallyvane Payroll.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
bash "$root/scripts/build.sh"
build="${TV_BUILD_DIR:-$root/build}"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  # No desktop session: run inside a virtual X server.
  exec xvfb-run -a "$build/src/app/tallyvane" "$@"
fi
exec "$build/src/app/tallyvane" "$@"
