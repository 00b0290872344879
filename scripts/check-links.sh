#!/usr/bin/env bash
# Fails when one of the given programs depends on a shared library of the game's own layers
# (SDL2, SQLite, Lua): the offline tools, the format fuzzers and the benchmarks of low layers
# must not. Usage: check-links.sh PROGRAM...
set -euo pipefail
status=0
for program in "$@"; do
    found="$(ldd "$program" | grep -Ei 'libSDL2|libsqlite3|liblua' || true)"
    if [[ -n "$found" ]]; then
        echo "$program links a library of the game's layers:"
        echo "$found"
        status=1
    fi
done
exit "$status"
