#!/usr/bin/env bash
# Builds the release preset if needed, runs every benchmark (or those named: bench.sh
# bench_hashmap bench_physics ...) pinned to a core with five repetitions, and prints one table:
# each engine/baseline ratio, the median engine and baseline times, the median ratio and its range
# over the runs, the goal from bench/goals.txt and whether it is met (the median and four runs in
# five at or below it). Not part of scripts/test.sh.
#
# QDV_BENCH_CORES  the cores to pin to, one benchmark at a time on each (default: the highest
#                  one, which the build and test jobs of others are least likely to be on). With
#                  several, that many benchmarks run at once, each alone on its core.
# QDV_BENCH_OUT    where each benchmark's full output is kept (default: a temporary folder).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="$root/build/release"

[ -f "$build/build.ninja" ] || cmake --preset release >/dev/null
cmake --build --preset release -j 4 >/dev/null

read -r -a cores <<< "${QDV_BENCH_CORES:-$(( $(nproc) - 1 ))}"
out="${QDV_BENCH_OUT:-$(mktemp -d /tmp/qdv-bench.XXXXXX)}"
mkdir -p "$out"

if [ $# -gt 0 ]; then
    programs=("$@")
else
    programs=()
    for program in "$build"/bench/bench_*; do
        [ -x "$program" ] && programs+=("$(basename "$program")")
    done
fi

echo "load: $(uptime | sed 's/.*load average/load average/'); cores: ${cores[*]}; output: $out" >&2

# One queue a core: each core runs its share of the programs one after another.
for slot in "${!cores[@]}"; do
    (
        for index in "${!programs[@]}"; do
            [ $(( index % ${#cores[@]} )) -eq "$slot" ] || continue
            program="${programs[$index]}"
            echo "running $program on core ${cores[$slot]}" >&2
            # Interleaved, each round runs one repetition of every side, so an engine run and the
            # baseline run it is paired with lie close in time: a slow stretch of the machine
            # then slows both, not one.
            taskset -c "${cores[$slot]}" "$build/bench/$program" --benchmark_repetitions=5 \
                --benchmark_enable_random_interleaving=true \
                >"$out/$program.txt" 2>"$out/$program.err" || echo "$program failed (see $out/$program.err)" >&2
        done
    ) &
done
wait

for program in "${programs[@]}"; do
    grep '^ratio ' "$out/$program.txt" 2>/dev/null | sed "s/^/$program /" || true
done | awk -v goalsFile="$root/bench/goals.txt" '
    BEGIN {
        while ((getline line < goalsFile) > 0) {
            if (line ~ /^[ \t]*(#|$)/) continue
            n = split(line, f, /[ \t]+/)
            name = f[2]; for (i = 3; i < n; ++i) name = name " " f[i]
            goal[f[1] SUBSEP name] = f[n]
        }
        printf "%-26s %-34s %10s %10s %7s %-13s %6s  %s\n", "program", "benchmark", "engine", "baseline", "ratio", "range", "goal", "met"
    }
    {
        # <program> ratio <name...> <median> [<lo>-<hi>] engine <t> baseline <t> runs <r>...
        for (i = 3; $i !~ /^\[/; ++i) ;
        name = $3; for (j = 4; j < i - 1; ++j) name = name " " $j
        median = $(i - 1); range = $i; engine = $(i + 2); baseline = $(i + 4)
        key = $1 SUBSEP name
        met = "-"; g = "-"
        if (key in goal) {
            g = goal[key]; runs = 0; below = 0
            for (j = i + 6; j <= NF; ++j) { ++runs; if ($j + 0 <= g + 0) ++below }
            met = (median + 0 <= g + 0 && below * 5 >= runs * 4) ? "yes" : "NO"
            met = met " (" below "/" runs ")"
            seen[key] = 1
        }
        printf "%-26s %-34s %10s %10s %7s %-13s %6s  %s\n", $1, name, engine, baseline, median, range, g, met
    }
    END {
        for (key in goal)
            if (!(key in seen)) {
                split(key, k, SUBSEP)
                if (system("test -f \"'"$out"'/" k[1] ".txt\"") == 0)
                    printf "%-26s %-34s %10s %10s %7s %-13s %6s  %s\n", k[1], k[2], "-", "-", "-", "-", goal[key], "NO (no ratio)"
            }
    }'
