#!/usr/bin/env bash
# CSLoad (read + fit + smoothed corner normals, from bench_model_load) against `assimp info`
# (Debian's assimp-utils) on the same OBJ files: median wall times, their ratio (target: ours at
# most a third of assimp's) and the peak memory of each process.
set -uo pipefail
build=${1:-build/bench}
bench="$build/bench/bench_model_load"
here=$(cd "$(dirname "$0")" && pwd)
corpus="$here/../../shared/corpus"
files="${TMPDIR:-/tmp}/velune_bench_model_load"

[ -x "$bench" ] || { echo "bench_model_load is not built in $build"; exit 1; }
if ! command -v assimp > /dev/null; then
  echo "assimp not installed (apt-get install assimp-utils): comparison skipped"
  exit 0
fi

# Median real time in ms of one benchmark, and the process's peak memory in MB.
ours() {
  local out mem
  mem=$(mktemp)
  out=$(/usr/bin/time -f %M -o "$mem" "$bench" --benchmark_filter="^$1/" --benchmark_repetitions=5 \
        --benchmark_report_aggregates_only=true --benchmark_format=csv 2> /dev/null |
        grep '_median"' | cut -d, -f3)
  echo "$out $(( $(cat "$mem") / 1024 ))"
  rm -f "$mem"
}

# Median wall time in ms of five `assimp info` runs, and the largest peak memory in MB.
theirs() {
  local t=() m=0 line
  for _ in 1 2 3 4 5; do
    line=$(/usr/bin/time -f "%e %M" assimp info "$1" 2>&1 > /dev/null | tail -1)
    t+=("${line% *}")
    (( ${line#* } > m )) && m=${line#* }
  done
  local median
  median=$(printf '%s\n' "${t[@]}" | sort -g | sed -n 3p)
  echo "$(awk -v s="$median" 'BEGIN { printf "%.1f", s * 1000 }') $(( m / 1024 ))"
}

compare() {  # label, benchmark, file
  [ -f "$3" ] || { echo "$1: $3 absent, skipped"; return; }
  read -r our_ms our_mb <<< "$(ours "$2")"
  read -r their_ms their_mb <<< "$(theirs "$3")"
  awk -v l="$1" -v a="$our_ms" -v b="$their_ms" -v am="$our_mb" -v bm="$their_mb" 'BEGIN {
    printf "%-24s CSLoad %8.1f ms (peak %5d MB)   assimp info %8.1f ms (peak %5d MB)   ratio %.3f %s\n",
           l, a, am, b, bm, a / b, (a / b <= 1 / 3 ? "(target <= 0.333 met)" : "(target <= 0.333 MISSED)") }'
}

# The benchmark writes the generated files on its first run.
"$bench" --benchmark_filter='^BM_CSLoadObj_Obj400k/' --benchmark_min_time=0.01 > /dev/null 2>&1
compare "generated 400k OBJ" BM_CSLoad_Obj400k "$files/grid400k.obj"
compare "ogre.obj (124k)" BM_CSLoad_Ogre "$corpus/obj/common3d/ogre.obj"

# Collada: the whole CSLoad of a generated 100k-triangle file, against one second.
read -r dae_ms dae_mb <<< "$(ours BM_CSLoad_Dae100k)"
awk -v a="$dae_ms" -v m="$dae_mb" 'BEGIN {
  printf "%-24s CSLoad %8.1f ms (peak %5d MB)   %s\n", "generated 100k Collada", a, m,
         (a < 1000 ? "(target < 1000 ms met)" : "(target < 1000 ms MISSED)") }'
