#!/usr/bin/env bash
# The rules engine's folders include one way only: format < lang < input < data < match < harness,
# and input stands on none of the others. Fails naming every include against that order.
# Usage: layers_test.sh SOURCE_DIR
set -euo pipefail
cd "$1/rules"
order=(format lang input data match harness)
rank() {
  local i
  for i in "${!order[@]}"; do
    [ "${order[$i]}" = "$1" ] && { echo "$i"; return; }
  done
  echo "unknown"
}
bad=0
for folder in "${order[@]}"; do
  [ -d "$folder" ] || { echo "rules/$folder is missing" >&2; bad=1; continue; }
  own=$(rank "$folder")
  while IFS= read -r line; do
    file=${line%%:*}
    target=$(sed -E 's|.*#include "rules/([a-z]+)/.*|\1|' <<<"$line")
    to=$(rank "$target")
    if [ "$to" = unknown ] || [ "$to" -gt "$own" ] || { [ "$folder" = input ] && [ "$target" != input ]; }; then
      echo "rules/$file includes rules/$target, against the folder order" >&2
      bad=1
    fi
  done < <(grep -H '^#include "rules/' "$folder"/*.h "$folder"/*.cpp 2>/dev/null || true)
done
# Nothing may stay in the top folder but the build file.
if ls ./*.h ./*.cpp >/dev/null 2>&1; then
  echo "sources in rules/ itself belong in one of its folders" >&2
  bad=1
fi
exit $bad
