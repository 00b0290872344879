#!/usr/bin/env bash
# Fails when a file under src/ includes a header that the layer table (cmake/LayerTable.txt)
# does not allow, or lies in a folder the table has no row for. Prints one line a fault.
set -euo pipefail
cd "$(dirname "$0")/.."

find src -name '*.h' -o -name '*.cpp' | LC_ALL=C sort | xargs grep -Hn '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' |
awk -v table=cmake/LayerTable.txt '
BEGIN {
    n = 0
    while ((getline line < table) > 0) {
        sub(/#.*/, "", line)
        if (split(line, f, /[[:space:]]+/) == 0) continue
        i = (f[1] == "") ? 2 : 1
        if (f[i] == "") continue
        folder = f[i]
        order[folder] = ++n
        platformRow[folder] = (folder ~ /^platform\//)
        for (j = i + 1; j in f; ++j) if (f[j] != "") allow[folder, f[j]] = 1
    }
    faults = 0
}
# The longest row that is a prefix of the path ("game/items/X.h" lies in game/items, not game).
function folderOf(path,    best, k, parts, c, candidate) {
    best = ""
    c = split(path, parts, "/")
    candidate = ""
    for (k = 1; k < c; ++k) {
        candidate = (k == 1) ? parts[1] : candidate "/" parts[k]
        if (candidate in order) best = candidate
    }
    return best
}
{
    file = $0; sub(/:.*/, "", file)
    rest = $0; sub(/^[^:]*:[^:]*:/, "", rest)
    lineNo = $0; sub(/^[^:]*:/, "", lineNo); sub(/:.*/, "", lineNo)
    if (!match(rest, /"[^"]+"/)) next
    header = substr(rest, RSTART + 1, RLENGTH - 2)
    from = folderOf(substr(file, 5))
    if (from == "") {
        if (!(file in reported)) { print file ": its folder has no row in the layer table"; reported[file] = 1; ++faults }
        next
    }
    to = folderOf(header)
    if (to == "" || to == from) next
    if (allow[from, "*"]) next
    ok = 0
    if (to ~ /^platform\//) ok = allow[from, to]
    else if (!platformRow[from]) ok = (order[to] < order[from])
    if (!ok) { print file ":" lineNo ": " from " may not include " header " (" to ")"; ++faults }
}
END {
    if (faults) { print faults " include(s) the layer table does not allow"; exit 1 }
}'
