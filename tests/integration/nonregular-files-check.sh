#!/usr/bin/env bash
# Puts a FIFO (and a folder) in place of each file the program and the tools read, and checks
# that each ends promptly, says which file it refused and why, and fails where the file was
# needed. A plain open of a FIFO without a writer would wait for ever. Beside them, the other
# failures that must say why: a damaged archive, settings that cannot be saved and a second
# copy of the program.
# Usage: nonregular-files-check.sh qdv qdv_meshtool qdv_archivepacker qdv_soundbuilder <effects folder>
#        [qdv_meshconvert qdv_fontbuilder [<sample's loose folder>]]
set -uo pipefail
program="$(realpath "$1")" meshtool="$(realpath "$2")" packer="$(realpath "$3")" soundbuilder="$(realpath "$4")"
effects="$(realpath "$5")"
meshconvert="${6:+$(realpath "$6")}" fontbuilder="${7:+$(realpath "$7")}" sample="${8:+$(realpath "$8")}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# expect NAME STATUS PATTERN -- COMMAND...: STATUS is "fail" (non-zero) or "any".
expect() {
    local name="$1" status="$2" pattern="$3"
    shift 4
    local code=0
    timeout -s KILL 60 "$@" >"$work/out" 2>&1 || code=$?
    if [ "$code" -eq 137 ]; then
        echo "nonregular-files: $name: still running after 60 seconds" >&2
        failures=$((failures + 1))
    elif [ "$status" = fail ] && [ "$code" -eq 0 ]; then
        echo "nonregular-files: $name: ended with status 0" >&2
        failures=$((failures + 1))
    elif ! grep -q -- "$pattern" "$work/out"; then
        echo "nonregular-files: $name: missing \"$pattern\" in:" >&2
        cat "$work/out" >&2
        failures=$((failures + 1))
    fi
}

# A fresh working folder, user folders and runtime folder for each run of the program, with the
# effect files the graphics device loads before anything else.
run_folder() {
    rm -rf "$work/run" && mkdir -p "$work/run/runtime" "$work/run/documents/Kelsu" "$work/run/config/QDV"
    chmod 700 "$work/run/runtime"
    mkdir -p "$work/run/media/PC" && cp -r "$effects" "$work/run/media/PC/effects"
}
# The program in the working folder, headless, with the user folders below it, entering the
# Dock at once (past the front end) so that the area's files are read.
cat >"$work/game" <<GAME
#!/usr/bin/env bash
cd "$work/run" && exec env -u DISPLAY -u WAYLAND_DISPLAY QDV_HEADLESS=1 QDV_FRAME_COUNT=3 QDV_START_AREA=Dock \\
    XDG_RUNTIME_DIR="$work/run/runtime" XDG_CONFIG_HOME="$work/run/config" \\
    XDG_DOCUMENTS_DIR="$work/run/documents" "\$@"
GAME
chmod +x "$work/game"
game="$work/game"

run_folder; mkfifo "$work/run/qdv.ini"
expect "qdv.ini" any "\"qdv.ini\" is not read: not a regular file" -- "$game" "$program"

run_folder; mkfifo "$work/run/documents/Kelsu/kelsu.cfg"
expect "kelsu.cfg" any "kelsu.cfg\" is not read: not a regular file" -- "$game" "$program"

run_folder; mkfifo "$work/run/config/QDV/Kelsu.ini"
expect "settings" any "Kelsu.ini\" are not read (not a regular file)" -- "$game" "$program"

# A settings file far past any real one (sparse: it takes no disk) is refused unread and left
# as it was, not read whole and written back.
run_folder; truncate -s 2G "$work/run/config/QDV/Kelsu.ini"
expect "huge settings" any "Kelsu.ini\" are not read (the file is too large)" -- "$game" "$program"
if ! grep -q -- "Kelsu.ini\" are not saved: they were not read (the file is too large)" "$work/out" \
    || grep -q -- "Kelsu.ini\" cannot be saved" "$work/out"; then
    echo "nonregular-files: huge settings: the exit gives a wrong reason:" >&2
    cat "$work/out" >&2
    failures=$((failures + 1))
fi
if [ "$(stat -c %s "$work/run/config/QDV/Kelsu.ini")" != 2147483648 ]; then
    echo "nonregular-files: huge settings: the file was rewritten" >&2
    failures=$((failures + 1))
fi

run_folder; mkdir -p "$work/run/media/PC"; mkfifo "$work/run/media/PC/resources.txt"
expect "resources.txt" any "resources.txt\" is not read: not a regular file" -- "$game" "$program"

run_folder; rm "$work/run/media/PC/effects/BasicHLSL.fx"; mkfifo "$work/run/media/PC/effects/BasicHLSL.fx"
expect "effect file" fail "Error loading effect file \".*effects.BasicHLSL.fx\"" -- "$game" "$program"
if grep -q 'Error loading file ""' "$work/out"; then
    echo "nonregular-files: effect file: a message names an empty file" >&2
    failures=$((failures + 1))
fi

run_folder; printf 'QDV\n{\nDVD=1;\n}\n' >"$work/run/qdv.ini"; mkfifo "$work/run/data.qdv"
expect "data.qdv" fail "Error loading file \"data.qdv\"" -- "$game" "$program"

# Not a special file but a damaged one: the load fails, names it, and the program fails.
run_folder; printf 'QDV\n{\nDVD=1;\n}\n' >"$work/run/qdv.ini"; echo "not an archive" >"$work/run/data.qdv"
expect "damaged data.qdv" fail "Error loading file \"data.qdv\"" -- "$game" "$program"

# Damaged files of the sample's world: the load names the file itself and the program fails.
if [ -n "$sample" ]; then
    for damaged in media/PC/scene/Harbor/Region.bin media/PC/scene/Harbor/Dock/Area.bin media/PC/rtgbin/crate.bin; do
        run_folder; cp -r "$sample/." "$work/run/"
        size=$(stat -c %s "$work/run/$damaged")
        truncate -s $((size / 2)) "$work/run/$damaged"
        expect "damaged $damaged" fail "Error loading file \".*${damaged##*/}\"" -- "$game" "$program"
    done
fi

# Settings that cannot be saved (their folder is a file): the program says so.
run_folder; rmdir "$work/run/config/QDV"; echo "not a folder" >"$work/run/config/QDV"
expect "settings save" any "the settings \"$work/run/config/QDV/Kelsu.ini\" cannot be saved" -- "$game" "$program"

# A second copy while the first runs: it says why and fails.
run_folder; exec 4>"$work/run/runtime/KelsuGameWindow.lock"; flock -n 4
expect "second copy" fail "not starting: another copy of the program is running" -- "$game" "$program"
exec 4>&-

run_folder; mkfifo "$work/run/trace.log"
expect "trace log" any "the trace log \"$work/run/trace.log\" cannot be opened" -- \
    "$game" env QDV_TRACE_LOG="$work/run/trace.log" "$program"

mkfifo "$work/mesh.txt"; mkdir "$work/meshes"
expect "mesh tool, FIFO" fail "cannot read $work/mesh.txt: not a regular file" -- "$meshtool" "$work/mesh.txt"
expect "mesh tool, folder" fail "cannot read $work/meshes: access denied (or a folder)" -- "$meshtool" "$work/meshes"

mkdir -p "$work/pack"; mkfifo "$work/pack/boot.lua" "$work/groups.txt"
printf '[Startup]\nraw boot.lua\n' >"$work/pack/list.txt"
expect "packer, group list" fail "cannot read the group list $work/groups.txt: not a regular file" -- \
    "$packer" "$work/pack" "$work/groups.txt" "$work/out.qdv"
expect "packer, input" fail "line 2: cannot read boot.lua: not a regular file" -- \
    "$packer" "$work/pack" "$work/pack/list.txt" "$work/out.qdv"

mkdir -p "$work/sound"; mkfifo "$work/sound/UI.bank"
expect "sound builder" fail "cannot read $work/sound/UI.bank: not a regular file" -- \
    "$soundbuilder" "$work/sound" "$work/sound-out"

if [ -n "$meshconvert" ]; then
    mkdir -p "$work/gltf"; mkfifo "$work/gltf/model.gltf" "$work/gltf/buffer.bin"
    expect "mesh converter, FIFO source" fail "model.gltf: not a regular file" -- \
        "$meshconvert" "$work/gltf/model.gltf" "$work/gltf"
    printf '{"asset": {"version": "2.0"}, "buffers": [{"byteLength": 4, "uri": "buffer.bin"}]}' >"$work/gltf/fifo.gltf"
    expect "mesh converter, FIFO buffer" fail "buffer.bin: refused, it is not a regular file" -- \
        "$meshconvert" "$work/gltf/fifo.gltf" "$work/gltf"
fi
if [ -n "$fontbuilder" ]; then
    mkdir -p "$work/font"; mkfifo "$work/font/face.ttf"
    expect "font builder" fail "face.ttf: not a regular file" -- \
        env -C "$work/font" "$fontbuilder" "$work/font/face.ttf" 16 Face
fi

[ "$failures" -eq 0 ] || exit 1
echo "nonregular-files: every reader refused what is not a regular file, at once"
