#!/usr/bin/env bash
# The one list of Debian packages Wildkin needs to build, test and play.
# Installs the missing ones when we are root (or can sudo); otherwise prints the
# exact command and stops.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config clang-format clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  nlohmann-json3-dev libglm-dev libsqlite3-dev sqlite3
  libsdl2-dev libsdl2-mixer-dev libimgui-dev libpng-dev libjpeg62-turbo-dev
  libcurl4-openssl-dev libpugixml-dev libcpp-httplib-dev
  fonts-dejavu-core python3
  libbullet-dev libassimp-dev
  xvfb xauth libgl1-mesa-dri
)
# Other lists (scripts/deps-art.sh) go through the same installer.
[ $# -gt 0 ] && PACKAGES=("$@")

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "deps: installing ${missing[*]}" >&2
if [ "$(id -u)" -eq 0 ]; then
  SUDO=()
elif command -v sudo >/dev/null && sudo -n true 2>/dev/null; then
  SUDO=(sudo)
else
  echo "deps: missing packages; run:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
"${SUDO[@]}" apt-get update -qq
"${SUDO[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
