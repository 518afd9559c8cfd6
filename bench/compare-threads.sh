#!/usr/bin/env bash
# The bakes and model loading on 1 and on 8 pool threads (bench_threads), side by side: median wall
# times of three runs, the speed-up, and each goal with whether this run met it.
set -uo pipefail
build=${1:-build/bench}
bench="$build/bench/bench_threads"
[ -x "$bench" ] || { echo "bench_threads is not built in $build"; exit 1; }
csv=$(mktemp)
trap 'rm -f "$csv"' EXIT

"$bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=csv \
  --benchmark_filter='ShadeBakeAO|TextureBake|CSLoad' 2> /dev/null > "$csv"
"$bench" --benchmark_format=csv --benchmark_filter='StopInWrappingFaces' 2> /dev/null >> "$csv"

awk -F, '
  # Medians in ms of the timed benchmarks; "stop_ms" of the stop benchmark (a column of its run).
  $1 == "name" { stop = 0; for (i = 1; i <= NF; ++i) if ($i == "\"stop_ms\"") stop = i; next }
  { name = $1; gsub(/"/, "", name) }
  name ~ /_median$/ {
    split(name, p, "/"); t = p[2]; sub(/threads:/, "", t); ms[p[1] "/" t] = $3
  }
  name ~ /^BM_StopInWrappingFaces/ && stop {
    split(name, p, "/"); t = p[2]; sub(/threads:/, "", t); w = p[3]; sub(/TxWidth:/, "", w)
    stopms[w "/" t] = $stop
  }
  function row(label, key, goal_ms, goal_ratio,   one, eight, ratio, met) {
    one = ms[key "/1"]; eight = ms[key "/8"]
    if (one == "" || eight == "") { printf "%-44s skipped (corpus absent?)\n", label; return }
    ratio = one / eight
    met = eight <= goal_ms && (goal_ratio == 0 || ratio >= goal_ratio)
    printf "%-44s %9.1f ms %9.1f ms %6.2fx   goal <= %g ms%s  %s\n", label, one, eight, ratio,
           goal_ms, (goal_ratio ? sprintf(", >= %gx", goal_ratio) : ""), (met ? "met" : "MISSED")
  }
  END {
    printf "%-44s %12s %12s %7s\n", "", "1 thread", "8 threads", "speed-up"
    row("shade bake with AO, ogre_uv, 2048", "BM_ShadeBakeAO", 1000, 5)
    row("texture bake Sunrays, ogre_uv, 2048", "BM_TextureBakeSunrays", 120, 0)
    row("CSLoad ogre_uv (124k triangles)", "BM_CSLoad_OgreUV", 50, 0)
    row("CSLoad generated OBJ (400k triangles)", "BM_CSLoad_Obj400k", 200, 0)
    for (w = 512; w <= 2048; w *= 4)
      if ((w "/8") in stopms)
        printf "%-44s %9.1f ms %9.1f ms %7s   goal <= 100 ms  %s\n",
               "Cancel, regr01 wrapping faces, TxWidth " w, stopms[w "/1"], stopms[w "/8"], "",
               (stopms[w "/1"] <= 100 && stopms[w "/8"] <= 100 ? "met" : "MISSED")
  }' "$csv"
