#!/bin/bash
# Instructions per stereo sample inside processBlock, counted by callgrind, for the benchmark's
# four settings (48 kHz, 512-sample blocks). The counts repeat exactly from run to run.
#   bash scripts/instruction-count.sh [build directory]
# SETTINGS chooses others: a name such as Defaults stands for BM_ProcessorDefaults, and a name that
# begins with BM_ is a benchmark's whole name (SETTINGS="BM_TenSecondsModulesOff").
set -euo pipefail
build=${1:-build}
bench="$build/bench/k746_bench"
# Built here, so the count works in a folder where only the plug-in was built (setup.sh install).
cmake --build "$build" --target k746_bench >&2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for name in ${SETTINGS:-Defaults EverythingSeries EverythingOversampled EverythingParallel}; do
    case "$name" in BM_*) benchmark=$name ;; *) benchmark="BM_Processor$name" ;; esac
    valgrind --tool=callgrind --callgrind-out-file="$out/$name" \
        --toggle-collect='*PluginProcessor::processBlock*' \
        "$bench" --benchmark_filter="${benchmark}\$" --benchmark_min_time=0.01 > "$out/$name.log" 2>&1 \
        || { cat "$out/$name.log" >&2; echo "valgrind failed for $name" >&2; exit 1; }
    # Total instructions collected, and how many blocks processBlock was called for.
    total=$(grep -m1 '^totals:\|^summary:' "$out/$name" | awk '{ print $2 }')
    id=$(grep -o 'fn=([0-9]*) PluginProcessor::processBlock' "$out/$name" | head -1 | grep -o '([0-9]*)')
    blocks=$(awk -v id="cfn=$id" '$1 == id { grab = 1; next } grab { if (/^calls=/) { split ($1, c, "="); n += c[2] } grab = 0 } END { print n }' "$out/$name")
    [ -n "$total" ] && [ -n "$blocks" ] && [ "$blocks" -gt 0 ] || { echo "no count for $name" >&2; exit 1; }
    awk -v n="$name" -v t="$total" -v b="$blocks" 'BEGIN { printf "%-22s %8.0f instructions per stereo sample (%d blocks)\n", n, t / (b * 512), b }'
done
