#!/usr/bin/env bash
# Fails when a body of the engine's hosts (or of the game manager's HUD link) does nothing or
# answers a constant without the one-line reason above it. Prints one line a fault.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 scripts/check-host-bodies.py "$@"
