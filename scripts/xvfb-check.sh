#!/usr/bin/env bash
# Runs the program under a virtual X display (Xvfb) on the sample game's files: on the null
# graphics backend once for a fixed number of frames and once until it is sent SIGTERM, then for
# a fixed number of frames on OpenGL (Mesa's software rasteriser through GLX), then on each
# backend while its X server goes away, and once with a display that cannot be opened. It checks
# that the program used the SDL display, shut down in order each time, and failed where it
# should. Each server is started here with -displayfd, which picks a free display number
# without racing other runs on the machine.
# Usage: scripts/xvfb-check.sh [qdv binary] [data folder]
set -euo pipefail
cd "$(dirname "$0")/.."
binary="$(realpath "${1:-build/release/src/main/qdv}")"
data="$(realpath "${2:-build/release/sample/loose}")"
command -v Xvfb >/dev/null || { echo "xvfb-check: Xvfb is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

work="$(mktemp -d)"
servers=()
programs=()
cleanup() {
    # A program left running would hold the test's output open after this script ends.
    for pid in "${programs[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DOCUMENTS_DIR="$work/documents" XDG_RUNTIME_DIR="$work/runtime"
# The runs enter the Dock at once, past the front end.
export QDV_START_AREA=Dock
cd "$data"
unset QDV_HEADLESS WAYLAND_DISPLAY
# Frames are shown by filling the window surface; an accelerated one would load the GL driver,
# whose blocks LeakSanitizer cannot name once SDL has unloaded it again at exit.
export SDL_FRAMEBUFFER_ACCELERATION=0
mkdir -p "$work/runtime" && chmod 700 "$work/runtime"

check() {
    local name="$1" log="$2" pattern="$3"
    grep -q -- "$pattern" "$log" || { echo "xvfb-check: $name: missing \"$pattern\"" >&2; cat "$log" >&2; exit 1; }
}

# The run ended on the first frame at or past the limit: frames of the loading screen, one for
# each file the area streams in while it shows, count too, so the last frame may lie past it.
check_frame_limit() {
    local name="$1" log="$2" limit="$3" count
    count=$(sed -n 's/^engine ended after \([0-9]*\) frames.*/\1/p' "$log" | head -n 1)
    [ -n "$count" ] && [ "$count" -ge "$limit" ] ||
        { echo "xvfb-check: $name: missing \"engine ended after\" $limit or more frames" >&2; cat "$log" >&2; exit 1; }
}

# Starts an X server; sets 'server' to its process id and 'display' to its name.
start_server() {
    exec 3< <(exec Xvfb -displayfd 1 -screen 0 1280x720x24 2>/dev/null)
    server=$!
    servers+=("$server")
    local number
    read -r -t 30 number <&3 || { echo "xvfb-check: Xvfb did not start" >&2; exit 1; }
    exec 3<&-
    display=":$number"
}

# Waits up to 30 seconds for a line in a trace log.
wait_for() {
    local log="$1" line="$2"
    for _ in $(seq 1 300); do
        grep -q -- "$line" "$log" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "xvfb-check: no \"$line\" in $log" >&2
    exit 1
}

start_server

# A fixed number of frames, then the program closes its own window.
export QDV_GRAPHICS=null
DISPLAY="$display" QDV_FRAME_COUNT=30 QDV_TRACE_LOG="$work/frames.log" timeout 120 "$binary"
check frames "$work/frames.log" "display: SDL"
check frames "$work/frames.log" "entered area Dock"
check_frame_limit frames "$work/frames.log" 30
check frames "$work/frames.log" "delete XGraphicsWin32"

# No frame limit: SIGTERM stops it.
DISPLAY="$display" QDV_TRACE_LOG="$work/signal.log" "$binary" &
program=$!
programs+=("$program")
wait_for "$work/signal.log" "first frame"
kill -TERM "$program"
wait "$program"
check signal "$work/signal.log" "display: SDL"
check signal "$work/signal.log" "delete XGraphicsWin32"

# OpenGL draws into the window. Mesa's GL driver is unloaded at exit still holding blocks
# whose stacks go with it, so leak checking stays with the other runs.
DISPLAY="$display" QDV_GRAPHICS=gl QDV_FRAME_COUNT=30 QDV_TRACE_LOG="$work/gl.log" \
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" timeout 120 "$binary"
check gl "$work/gl.log" "display: SDL"
check gl "$work/gl.log" "graphics: OpenGL"
check_frame_limit gl "$work/gl.log" 30
check gl "$work/gl.log" "delete XGraphicsWin32"

# The X server goes away under the running program, on each backend: it shuts down in order,
# writes its settings and ends with a failure status within a few seconds.
lost_display() {
    local backend="$1"
    start_server
    rm -f "$work/config/QDV/Kelsu.ini" "$work/lost.log"
    local asan="${ASAN_OPTIONS:-}"
    # Mesa's driver holds blocks LeakSanitizer cannot name (see the OpenGL run above).
    [ "$backend" = gl ] && asan="${asan:+$asan:}detect_leaks=0"
    DISPLAY="$display" QDV_GRAPHICS="$backend" QDV_TRACE_LOG="$work/lost.log" ASAN_OPTIONS="$asan" \
        "$binary" 2>"$work/lost.err" &
    program=$!
    programs+=("$program")
    wait_for "$work/lost.log" "first frame"
    kill -TERM "$server"
    # A few seconds, with room for a loaded machine running the sanitized build.
    for _ in $(seq 1 150); do
        kill -0 "$program" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$program" 2>/dev/null; then
        kill -KILL "$program"
        echo "xvfb-check: lost display ($backend): the program still ran 15 seconds after its X server ended" >&2
        cat "$work/lost.err" >&2
        exit 1
    fi
    status=0
    wait "$program" || status=$?
    [ "$status" -ne 0 ] && [ "$status" -ne 137 ] || { echo "xvfb-check: lost display ($backend): exit status $status" >&2; cat "$work/lost.err" >&2; exit 1; }
    check "lost $backend" "$work/lost.err" "connection to the display was lost"
    # A GL swap caught in flight by the loss never returns inside Xlib: the program then ends
    # without its game thread, saying so, after writing its settings.
    if [ "$backend" != gl ] || ! grep -q "the game thread did not stop" "$work/lost.err"; then
        check "lost $backend" "$work/lost.log" "delete XGraphicsWin32"
    fi
    [ -f "$work/config/QDV/Kelsu.ini" ] || { echo "xvfb-check: lost display ($backend): no settings written" >&2; exit 1; }
    if grep -q "ERROR: AddressSanitizer\|runtime error" "$work/lost.err"; then cat "$work/lost.err" >&2; exit 1; fi
}
lost_display null
lost_display gl

# A display that cannot be opened: the program says so and runs headless. (Not the number of
# the server stopped above: another run's server may have taken it since.)
DISPLAY=":65533" QDV_FRAME_COUNT=3 timeout 60 "$binary" 2>"$work/wrong.err"
check wrong-display "$work/wrong.err" "could not open the display \":65533\""
check wrong-display "$work/wrong.err" "running headless"
echo "xvfb-check: the program ran and stopped cleanly on a virtual display, on the null backend and on OpenGL"
