#!/usr/bin/env bash
# Runs every fuzz target of a build for a few seconds, starting from the seed
# inputs in tests/fuzz/corpus; new inputs go to a temporary folder. Any crash
# or sanitizer report fails the run.
set -euo pipefail
bin=${1:?usage: run.sh BUILD_BIN_DIR [SECONDS]}
seconds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
found=0
for target in "$bin"/fuzz_*; do
  [ -x "$target" ] || continue
  found=1
  name=$(basename "$target")
  mkdir -p "$work/$name"
  seeds="$here/corpus/${name#fuzz_}"
  echo "== $name (${seconds}s)"
  "$target" -max_total_time="$seconds" -print_final_stats=0 -artifact_prefix="$work/" "$work/$name" \
    $( [ -d "$seeds" ] && echo "$seeds" ) 2>"$work/$name.log" || { tail -40 "$work/$name.log"; exit 1; }
  grep -E '^(#[0-9]+ +DONE|Done [0-9]+ runs)' "$work/$name.log" | tail -1 || true
done
[ "$found" = 1 ] || { echo "no fuzz targets in $bin" >&2; exit 1; }
