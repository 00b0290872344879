#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need.
# Idempotent: does nothing when all are present; runs apt-get update once when one is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config
    clang libclang-rt-14-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libepoxy-dev libegl-dev libegl1 libegl-mesa0 libgl1-mesa-dri
    zlib1g-dev libdeflate-dev libsqlite3-dev liblua5.4-dev libsdl2-dev libx11-dev libbullet-dev
    libavformat-dev libavcodec-dev libswscale-dev libavutil-dev
    libopenal-dev libvorbis-dev
    libfreetype-dev fonts-dejavu-core
    libtinygltf-dev
    xvfb xauth
    locales
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "install-deps: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
    sudo_cmd=(sudo)
fi

echo "install-deps: installing ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
