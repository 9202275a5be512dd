#!/bin/bash
# Real-time speed of this tree against earlier commits, side by side: the same 10 s of noise
# (48 kHz, 512-sample blocks) through the processor at its defaults, with the reverb alone and with
# both modules off. Each round runs every build once, one after another on one pinned core, and
# the next round starts with the next build, so that drift over the minutes hits them all alike.
# Prints the medians of the rounds (times faster than real time) and each build's time against
# the first one's.
#   bash scripts/bench-side-by-side.sh [build directory] [commit ...]
# Each commit is checked out, detached, into its own worktree under $K746_COMPARE_DIR (default:
# k746-compare beside this tree), given this tree's side-by-side benchmark, and its benchmark built
# there. The environment sets ROUNDS (5; 0 only builds), CORE (2), JOBS (3) and MIN_TIME (1 s per
# setting and run).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build=${1:-build}
shift || true
rounds=${ROUNDS:-5}
core=${CORE:-2}
jobs=${JOBS:-3}
min_time=${MIN_TIME:-1}
compare=${K746_COMPARE_DIR:-$root/../k746-compare}

# The benchmark that each build runs, the same source in every one.
side_by_side=bench/SideBySideBench.cpp

names=()
benches=()
for commit in "$@"; do
    # Named by the commit itself, so that a branch that has moved on is checked out anew.
    sha=$(git -C "$root" rev-parse --short "$commit^{commit}")
    tree="$compare/$sha"
    if [ ! -d "$tree" ]; then
        mkdir -p "$compare"
        git -C "$root" worktree add --detach "$tree" "$sha" >&2
    fi
    cp "$root/$side_by_side" "$tree/$side_by_side"
    CCACHE_BASEDIR="$tree" cmake -S "$tree" -B "$tree/build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DK746_BUILD_TESTS=ON -DK746_BUILD_BENCH=ON >&2
    CCACHE_BASEDIR="$tree" cmake --build "$tree/build" -j "$jobs" --target k746_bench >&2
    names+=("$sha")
    benches+=("$tree/build/bench/k746_bench")
done
CCACHE_BASEDIR="$root" cmake --build "$build" -j "$jobs" --target k746_bench >&2
names+=("this tree")
benches+=("$build/bench/k746_bench")

[ "$rounds" -gt 0 ] || exit 0
out=$(mktemp)
trap 'rm -f "$out"' EXIT
count=${#benches[@]}
for ((r = 0; r < rounds; ++r)); do
    for ((k = 0; k < count; ++k)); do
        b=$(((r + k) % count))
        # CSV keeps the counters as plain numbers; the x_realtime column is found by its header.
        taskset -c "$core" "${benches[$b]}" --benchmark_filter='^BM_TenSeconds' --benchmark_format=csv \
            --benchmark_min_time="$min_time" 2>/dev/null \
            | awk -F, -v b="$b" '/^name,/ { gsub (/"/, ""); for (i = 1; i <= NF; ++i) if ($i == "x_realtime") col = i; next }
                                 col && /^"BM_TenSeconds/ { gsub (/"/, "", $1); sub (/^BM_TenSeconds/, "", $1); print $1, b, $col }' >> "$out"
    done
    echo "round $((r + 1)) of $rounds done" >&2
done

# One line per setting: the median multiple of each build, and its time against the first build's.
header="setting"
for n in "${names[@]}"; do header+=" | $n"; done
echo "$header"
for setting in Defaults ReverbAlone ModulesOff; do
    line="$setting"
    first=""
    for ((b = 0; b < count; ++b)); do
        median=$(awk -v s="$setting" -v b="$b" '$1 == s && $2 == b { print $3 }' "$out" | sort -g \
                 | awk '{ v[NR] = $1 } END { if (NR == 0) exit; print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
        [ -n "$median" ] || { echo "no figures for $setting from ${names[$b]}" >&2; exit 1; }
        [ -n "$first" ] || first=$median
        line+=$(awk -v m="$median" -v f="$first" 'BEGIN { printf " | %.1fx (%+.1f %%)", m, 100 * (f / m - 1) }')
    done
    echo "$line"
done
