#!/usr/bin/env bash
# After `make tsan`: the ThreadSanitizer reports that the tests and the
# programs they started left in FOLDER (one file per process that saw a
# race). Prints them and fails when there is any.
set -u
folder="$1"
reports=$(find "$folder" -type f -name 'report.*' 2>/dev/null | sort)
if [ -z "$reports" ]; then
  echo "tsan: no data race reported"
  exit 0
fi
for r in $reports; do
  echo "=== $r"
  cat "$r"
done
echo "tsan: $(echo "$reports" | wc -l) process(es) reported data races (above)" >&2
exit 1
