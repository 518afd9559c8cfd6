#!/usr/bin/env bash
# Our Lanczos3 resampler (filter 5) against `vips resize --kernel lanczos3`, both on one thread,
# on the same two noise images: 4096 x 4096 -> 2048 x 2048 and 1024 x 1024 -> 2048 x 2048.
# vips is timed as a command (start-up and writing its .v result included), so the time of
# `vips copy` of a 2048 x 2048 image, the result's size, is shown too and taken off for "net".
set -euo pipefail
build=${1:-build/bench}
bench="$build/bench/bench_resample"
[ -x "$bench" ] || { echo "missing $bench"; exit 1; }
command -v vips >/dev/null || { echo "vips not found (Debian package libvips-tools)"; exit 1; }
export VIPS_CONCURRENCY=1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# Three noise bands, 8 bits, and an opaque alpha band: both programs resample the four bands
# alike (ours weighs colours by alpha only where the alpha varies).
for b in 0 1 2; do vips gaussnoise "$tmp/g$b.v" 4096 4096 --mean 128 --sigma 64; done
vips bandjoin "$tmp/g0.v $tmp/g1.v $tmp/g2.v" "$tmp/g.v"
vips bandjoin_const "$tmp/g.v" "$tmp/ga.v" 255
vips cast "$tmp/ga.v" "$tmp/4096.v" uchar
vips copy "$tmp/4096.v" "$tmp/4096.png[compression=1]" --interpretation srgb
vips extract_area "$tmp/4096.v" "$tmp/1024.v" 0 0 1024 1024
vips copy "$tmp/1024.v" "$tmp/1024.png[compression=1]" --interpretation srgb
vips extract_area "$tmp/4096.v" "$tmp/2048.v" 0 0 2048 2048

# Best of five wall-clock runs, in seconds.
best() {
  local b=""
  for _ in 1 2 3 4 5; do
    local s e t
    s=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc -l)
    if [ -z "$b" ] || [ "$(echo "$t < $b" | bc -l)" = 1 ]; then b=$t; fi
  done
  echo "$b"
}

ours=$(VELUNE_RESAMPLE_IMAGES="$tmp" "$bench" --benchmark_filter='filter:5/alpha:0' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '/_min"?,/ || /_median"?,/ {print $1, $3, $5}')

printf '%-22s %10s %10s %10s %10s %12s\n' resize ours_ms vips_ms vips_copy vips_net ratio_net
for side in 4096 1024; do
  scale=$([ "$side" = 4096 ] && echo 0.5 || echo 2)
  v=$(best vips resize "$tmp/$side.v" "$tmp/out.v" "$scale" --kernel lanczos3)
  c=$(best vips copy "$tmp/2048.v" "$tmp/out.v")
  o=$(echo "$ours" | awk -v s="src:$side/" '$1 ~ s && $1 ~ /median/ {print $2}')
  unit=$(echo "$ours" | awk -v s="src:$side/" '$1 ~ s && $1 ~ /median/ {print $3}' | tr -d '"')
  [ "$unit" = ms ] || { echo "unexpected time unit '$unit'"; exit 1; }
  net=$(echo "($v - $c) * 1000" | bc -l)
  printf '%-22s %10.1f %10.1f %10.1f %10.1f %12.2f\n' "$side -> 2048 filter 5" "$o" \
    "$(echo "$v * 1000" | bc -l)" "$(echo "$c * 1000" | bc -l)" "$net" "$(echo "$o / $net" | bc -l)"
done
echo "ratio_net = our time / (vips resize - vips copy); the target is at most 1.5"
