#!/usr/bin/env bash
# A tripwire over the engine's hosts (src/app/XEngine*Host*) and the game manager's HUD link
# (src/hud/XInterfaceGameLink.*): fails when a body does nothing or answers a constant (a
# literal, or a parameter handed straight back) without the one-line reason above it, or when a
# comment there says the code waits for something. Prints one line a fault.
#
# What it cannot see: whether a body that does work reaches the object its operation names
# (the table test in tests/integration/EngineHostsTest.cpp runs them in the program); bodies
# outside those files, helpers they call that do nothing, a constant behind a name or an
# expression, and whether a host is installed at all (XEngineHosts hands them out). That every
# operation has a body in the engine is not its job: the host interfaces are pure, so the
# compiler names any operation the engine does not carry.
set -euo pipefail
cd "$(dirname "$0")/.."
exec python3 scripts/check-host-bodies.py "$@"
