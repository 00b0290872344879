#!/usr/bin/env bash
# A fuzzing campaign outside the test command: builds the fuzz preset, runs every libFuzzer
# target (or the ones named) for SECONDS on all cores, then merges into each seed corpus under
# fuzz/corpus the inputs that reach code its seeds do not (libFuzzer's minimising merge; the
# seeds already there stay). Findings are left in build/fuzz/findings/ with the input that
# caused them. Usage: scripts/fuzz.sh SECONDS [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
# Absolute paths throughout: a target may change its working folder (the puzzle-script target
# runs in a scratch folder of its own).
root="$PWD"
seconds="${1:-}"
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -gt 0 ] || { echo "usage: scripts/fuzz.sh SECONDS [target...]" >&2; exit 2; }
shift

scripts/install-deps.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

# Every target with a seed corpus, as fuzz/CMakeLists.txt lists them: "name corpus-folder".
mapfile -t known < <(sed -n 's/^qdv_fuzzer(\([a-z_]*\) .* CORPUS \([^ )]*\).*/\1 \2/p' fuzz/CMakeLists.txt)
selected=("$@")
findings="$root/build/fuzz/findings"
mkdir -p "$findings"
status=0
for entry in "${known[@]}"; do
    name="${entry%% *}" corpus="$root/fuzz/${entry#* }"
    if [ ${#selected[@]} -gt 0 ] && [[ ! " ${selected[*]} " =~ " $name " ]]; then
        continue
    fi
    binary="$root/build/fuzz/fuzz/$name"
    dict=()
    [ -f "$root/fuzz/$name.dict" ] && dict=(-dict="$root/fuzz/$name.dict")
    work="$root/build/fuzz/campaign/$name"
    rm -rf "$work" && mkdir -p "$work" && cp -r "$corpus"/. "$work"/
    echo "fuzz: $name for $seconds s on $(nproc) cores"
    if ! "$binary" -fork="$(nproc)" -max_total_time="$seconds" -timeout=25 -max_len=4096 "${dict[@]}" \
            -artifact_prefix="$findings/$name-" "$work" >"$work.log" 2>&1; then
        echo "fuzz: $name found a fault; its input is in $findings (log: $work.log)" >&2
        status=1
    fi
    before="$(ls "$corpus" | wc -l)"
    "$binary" -merge=1 -timeout=25 -max_len=4096 "${dict[@]}" "$corpus" "$work" >>"$work.log" 2>&1
    echo "fuzz: $name: $(( $(ls "$corpus" | wc -l) - before )) new seeds in $corpus"
done
exit "$status"
