#!/usr/bin/env bash
# Checks that the C++ sources are laid out as .clang-format says.  Files
# named in scripts/format-fence.txt (large hand-aligned tables) are left
# as they are.  Fix a failure with: clang-format -i FILE
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
fence="scripts/format-fence.txt"
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' |
  grep -v -x -F -f <(grep -v '^#' "$fence" | sed '/^$/d') || true)
[ ${#files[@]} -eq 0 ] && exit 0
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/tv-format.$$; then
  grep -E '^[^ ].*(warning|error):' /tmp/tv-format.$$ | cut -d: -f1 | sort -u | sed 's/^/needs clang-format: /'
  rm -f /tmp/tv-format.$$
  echo "Formatting check failed: run clang-format -i on the files above." >&2
  exit 1
fi
rm -f /tmp/tv-format.$$
echo "Formatting check passed (${#files[@]} files)."
