#!/usr/bin/env bash
# Builds the release preset if needed, runs every benchmark (or those named: bench.sh
# bench_hashmap bench_physics ...) pinned to a core with five repetitions, and prints one table:
# each engine/baseline ratio, the median engine and baseline times, the engine's median CPU time
# (its own thread's), the median ratio and its range over the runs, the goal from bench/goals.txt
# and whether it is met (every run at or below it), then the benchmarks that have no baseline
# with their times. Not part of scripts/test.sh.
#
# A repetition of a ratio is four adjacent runs, two of the engine and two of its baseline, in
# the order engine baseline baseline engine (the baseline first in every other repetition), and
# its ratio is of each side's faster run (bench/support/BaselineRatio.h does the pairing): a slow
# stretch of the machine counts only when it covers both runs of a side.
#
# QDV_BENCH_CORES  the cores to pin to, one benchmark at a time on each (default: the highest
#                  one, which the build and test jobs of others are least likely to be on). With
#                  several, that many benchmarks run at once, each alone on its core.
# QDV_BENCH_GL_CORES  the cores of Mesa's software rasteriser in bench_sample_frame (default: the
#                  two highest cores not in QDV_BENCH_CORES): its threads are moved there, off the
#                  core of the benchmark's thread, which then measures the engine rather than the
#                  rasteriser (bench/support/RasteriserCores.h). LP_NUM_THREADS is their number.
#                  The other GL programs keep the rasteriser on their one core: with its threads,
#                  the Dock's frame with its four special objects hidden takes seconds in the
#                  rasteriser (against a third of a second without them), which would make their
#                  ratios meaningless.
# QDV_BENCH_OUT    where each benchmark's full output is kept (default: a temporary folder).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="$root/build/release"

[ -f "$build/build.ninja" ] || cmake --preset release >/dev/null
cmake --build --preset release -j 4 >/dev/null

read -r -a cores <<< "${QDV_BENCH_CORES:-$(( $(nproc) - 1 ))}"
if [ -z "${QDV_BENCH_GL_CORES:-}" ]; then
    gl=()
    for (( core = $(nproc) - 1; core >= 0 && ${#gl[@]} < 2; --core )); do
        [[ " ${cores[*]} " == *" $core "* ]] || gl+=("$core")
    done
    QDV_BENCH_GL_CORES="$(IFS=,; echo "${gl[*]}")"
fi
rasteriserThreads="${LP_NUM_THREADS:-$(echo "$QDV_BENCH_GL_CORES" | tr ',' '\n' | awk -F- '{ n += NF == 2 ? $2 - $1 + 1 : 1 } END { print n }')}"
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

echo "load: $(uptime | sed 's/.*load average/load average/'); cores: ${cores[*]}; rasteriser of bench_sample_frame: $QDV_BENCH_GL_CORES ($rasteriserThreads threads); output: $out" >&2

# One queue a core: each core runs its share of the programs one after another.
for slot in "${!cores[@]}"; do
    (
        for index in "${!programs[@]}"; do
            [ $(( index % ${#cores[@]} )) -eq "$slot" ] || continue
            program="${programs[$index]}"
            echo "running $program on core ${cores[$slot]}" >&2
            rasteriser=()
            [ "$program" = bench_sample_frame ] && rasteriser=(QDV_BENCH_GL_CORES="$QDV_BENCH_GL_CORES" LP_NUM_THREADS="$rasteriserThreads")
            env "${rasteriser[@]}" taskset -c "${cores[$slot]}" "$build/bench/$program" --benchmark_repetitions=5 \
                >"$out/$program.txt" 2>"$out/$program.err" || echo "$program failed (see $out/$program.err)" >&2
        done
    ) &
done
wait

for program in "${programs[@]}"; do
    grep -E '^(ratio|alone) ' "$out/$program.txt" 2>/dev/null | sed "s/^/$program /" || true
done | awk -v goalsFile="$root/bench/goals.txt" '
    BEGIN {
        while ((getline line < goalsFile) > 0) {
            if (line ~ /^[ \t]*(#|$)/) continue
            n = split(line, f, /[ \t]+/)
            name = f[2]; for (i = 3; i < n; ++i) name = name " " f[i]
            goal[f[1] SUBSEP name] = f[n]
        }
        printf "%-26s %-34s %10s %10s %10s %7s %-13s %6s  %s\n", "program", "benchmark", "engine", "baseline", "engine cpu", "ratio", "range", "goal", "met"
    }
    $2 == "alone" {
        # <program> alone <name> real <t> cpu <t>
        alone[++alones] = sprintf("%-26s %-34s %10s %10s %10s", $1, $3, $5, "-", $7)
        next
    }
    {
        # <program> ratio <name...> <median> [<lo>-<hi>] engine <t> baseline <t> cpu <t> runs <r>...
        for (i = 3; $i !~ /^\[/; ++i) ;
        name = $3; for (j = 4; j < i - 1; ++j) name = name " " $j
        median = $(i - 1); range = $i; engine = $(i + 2); baseline = $(i + 4); cpu = $(i + 6)
        key = $1 SUBSEP name
        met = "-"; g = "-"
        if (key in goal) {
            g = goal[key]; runs = 0; below = 0
            for (j = i + 8; j <= NF; ++j) { ++runs; if ($j + 0 <= g + 0) ++below }
            met = (runs > 0 && below == runs) ? "yes" : "NO"
            met = met " (" below "/" runs ")"
            seen[key] = 1
        }
        printf "%-26s %-34s %10s %10s %10s %7s %-13s %6s  %s\n", $1, name, engine, baseline, cpu, median, range, g, met
    }
    END {
        for (key in goal)
            if (!(key in seen)) {
                split(key, k, SUBSEP)
                if (system("test -f \"'"$out"'/" k[1] ".txt\"") == 0)
                    printf "%-26s %-34s %10s %10s %10s %7s %-13s %6s  %s\n", k[1], k[2], "-", "-", "-", "-", "-", goal[key], "NO (no ratio)"
            }
        if (alones) {
            print "without a baseline:"
            for (a = 1; a <= alones; ++a) print alone[a]
        }
    }'
