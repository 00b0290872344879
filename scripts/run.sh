#!/usr/bin/env bash
# Installs what is missing, builds the release preset and runs the game.
#   scripts/run.sh                 the game
#   scripts/run.sh host            hosts a LAN session at once and plays the Pier
#   scripts/run.sh join [a.b.c.d[:port]]
#                                  joins the session of that host (127.0.0.1:10000 unless
#                                  given) and plays the Pier once the host starts; a second
#                                  copy beside a host on one machine, with folders of its own
set -euo pipefail
cd "$(dirname "$0")/.."
session="${1:-}"
case "$session" in
    "") ;;
    host)
        export QDV_NET_SESSION=host QDV_START_AREA="${QDV_START_AREA:-Pier}"
        shift ;;
    join)
        peer="${2:-127.0.0.1:10000}"
        export QDV_NET_SESSION=join QDV_NET_BROWSE="$peer" QDV_NET_PORT="${QDV_NET_PORT:-0}"
        export QDV_START_AREA="${QDV_START_AREA:-Pier}"
        # Its own settings, documents and instance lock, so it runs beside a host.
        folders="$PWD/build/release/peer"
        mkdir -p "$folders/config" "$folders/documents" "$folders/runtime"
        chmod 700 "$folders/runtime"
        export XDG_CONFIG_HOME="$folders/config" XDG_DOCUMENTS_DIR="$folders/documents" XDG_RUNTIME_DIR="$folders/runtime"
        shift
        [ $# -gt 0 ] && shift
        ;;
esac

scripts/install-deps.sh
cmake --preset release
cmake --build --preset release -j "$(nproc)"
# The sample game: its loose files, or with QDV_SAMPLE_TREE=archive its data archive.
tree="${QDV_SAMPLE_TREE:-loose}"
binary="$PWD/build/release/src/main/qdv"
cd "build/release/sample/$tree"
exec "$binary" "$@"
