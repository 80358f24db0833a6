#!/usr/bin/env bash
# The folders of a room include one way only, in the order given (each may include its own and
# the ones before it); a folder named with --alone stands on none of the others. Fails naming
# every include against that order, and any source left in the room itself.
# Usage: layers_test.sh SOURCE_DIR ROOM FOLDER... [--alone FOLDER]
#   e.g. layers_test.sh . rules format lang input data match harness --alone input
set -euo pipefail
cd "$1/$2"
room=$2
shift 2
order=()
alone=""
while [ $# -gt 0 ]; do
  case "$1" in
    --alone) alone=$2; shift 2 ;;
    *) order+=("$1"); shift ;;
  esac
done
rank() {
  local i
  for i in "${!order[@]}"; do
    [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo "unknown"
}
bad=0
for folder in "${order[@]}"; do
  [ -d "$folder" ] || { echo "$room/$folder is missing" >&2; bad=1; continue; }
  own=$(rank "$folder")
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E "s|.*#include \"$room/([a-z]+)/.*|\\1|" <<<"$line")
    to=$(rank "$target")
    if [ "$to" = unknown ] || [ "$to" -gt "$own" ] || { [ "$folder" = "$alone" ] && [ "$target" != "$alone" ]; }; then
      echo "$room/$file includes $room/$target, against the folder order" >&2
      bad=1
    fi
  done < <(grep -H "^#include \"$room/" "$folder"/*.h "$folder"/*.cpp 2>/dev/null || true)
done
# Nothing may stay in the room itself but the build file.
if ls ./*.h ./*.cpp >/dev/null 2>&1; then
  echo "sources in $room/ itself belong in one of its folders" >&2
  bad=1
fi
exit $bad
