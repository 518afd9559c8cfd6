#!/usr/bin/env bash
# Runs every benchmark program in the build folder, then the comparison scripts beside this file.
set -uo pipefail
build=${1:-build/bench}
here=$(cd "$(dirname "$0")" && pwd)
status=0
for b in "$build"/bench/bench_*; do
  [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true || status=1
done
for s in "$here"/compare-*.sh; do
  [ -f "$s" ] || continue
  echo "== $(basename "$s")"
  bash "$s" "$build" || status=1
done
exit $status
