#!/usr/bin/env bash
# Runs every fuzz target for a short time, each on its own growing corpus (seeded from fuzz/seeds/<name>).
set -uo pipefail
build=${1:-build/fuzz}
seconds=${2:-30}
here=$(cd "$(dirname "$0")" && pwd)
status=0
for f in "$build"/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus="$here/corpus-$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$here/seeds/$name" ] && seeds=("$here/seeds/$name")
  echo "== $name ($seconds s)"
  "$f" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=10 -print_final_stats=1 \
    "$corpus" "${seeds[@]}" 2>&1 | grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|Done' || true
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
done
exit $status
