#!/usr/bin/env bash
# Runs the program under a virtual X display (Xvfb) three times, on the sample game's files: on
# the null graphics backend once for a fixed number of frames and once until it is sent SIGTERM,
# then for a fixed number of frames on OpenGL (Mesa's software rasteriser through GLX), and checks
# that it used the SDL display and shut down cleanly each time.
# Usage: scripts/xvfb-check.sh [qdv binary] [data folder]
set -euo pipefail
cd "$(dirname "$0")/.."
binary="$(realpath "${1:-build/release/src/main/qdv}")"
data="$(realpath "${2:-build/release/sample/loose}")"
command -v xvfb-run >/dev/null || { echo "xvfb-check: xvfb-run is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DOCUMENTS_DIR="$work/documents" XDG_RUNTIME_DIR="$work/runtime"
# SDL's system libraries keep a few blocks until exit; they are not the program's.
export LSAN_OPTIONS="suppressions=$PWD/tests/integration/lsan-system-libraries.supp"
cd "$data"
unset QDV_HEADLESS
# Frames are shown by filling the window surface; an accelerated one would load the GL driver,
# whose blocks LeakSanitizer cannot name once SDL has unloaded it again at exit.
export SDL_FRAMEBUFFER_ACCELERATION=0
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"

check() {
    local name="$1" log="$2" pattern="$3"
    grep -q -- "$pattern" "$log" || { echo "xvfb-check: $name: missing \"$pattern\"" >&2; cat "$log" >&2; exit 1; }
}

# A fixed number of frames, then the program closes its own window.
export QDV_GRAPHICS=null
QDV_FRAME_COUNT=30 QDV_TRACE_LOG="$work/frames.log" \
    timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" "$binary"
check frames "$work/frames.log" "display: SDL"
check frames "$work/frames.log" "entered area Dock"
check frames "$work/frames.log" "engine ended after 30 frames"
check frames "$work/frames.log" "delete XGraphicsWin32"

# No frame limit: SIGTERM stops it.
QDV_TRACE_LOG="$work/signal.log" timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" "$binary" &
runner=$!
for _ in $(seq 1 100); do
    grep -q "first frame" "$work/signal.log" 2>/dev/null && break
    sleep 0.1
done
# The program is xvfb-run's grandchild; it is found by its own command line.
program="$(pgrep -f -n -- "^$binary\$" || true)"
[ -n "$program" ] || { echo "xvfb-check: the program did not start" >&2; exit 1; }
kill -TERM "$program"
wait $runner
check signal "$work/signal.log" "display: SDL"
check signal "$work/signal.log" "first frame"
check signal "$work/signal.log" "delete XGraphicsWin32"
# OpenGL draws into the window. Mesa's GL driver is unloaded at exit still holding blocks
# whose stacks go with it, so leak checking stays with the runs above.
QDV_GRAPHICS=gl QDV_FRAME_COUNT=30 QDV_TRACE_LOG="$work/gl.log" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
    timeout 120 xvfb-run -a -s "-screen 0 1280x720x24" "$binary"
check gl "$work/gl.log" "display: SDL"
check gl "$work/gl.log" "graphics: OpenGL"
check gl "$work/gl.log" "engine ended after 30 frames"
check gl "$work/gl.log" "delete XGraphicsWin32"
echo "xvfb-check: the program ran and stopped cleanly on a virtual display, on the null backend and on OpenGL"
