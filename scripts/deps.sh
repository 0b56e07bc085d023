#!/usr/bin/env bash
# The Debian packages Wildkin needs, in three lists:
#   scripts/deps.sh          what building and playing the game need (make play, cmake --install)
#   scripts/deps.sh --dev    that and what only development needs: tests, sanitizers, fuzzing,
#                            formatting, benchmarks, the Debian package and its checks
#                            (make test, make sanitize, make fuzz, make format-check, make bench,
#                            make package, .ci/run)
#   scripts/deps.sh --art    Blender, to regenerate the models (make art, make art-check)
# Installs the missing ones when we are root (or can sudo); otherwise prints the
# exact command and stops.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  nlohmann-json3-dev libglm-dev libsqlite3-dev
  libsdl2-dev libsdl2-mixer-dev libimgui-dev libpng-dev libjpeg62-turbo-dev
  libcurl4-openssl-dev libpugixml-dev
  fonts-dejavu-core python3
  libgl1-mesa-dri libassimp-dev librecast-dev
)

DEV_PACKAGES=(
  clang-format clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev sqlite3
  libbullet-dev
  xvfb xauth
  dpkg-dev file lintian
)

# Only to regenerate the models (make art): Blender and the numpy its glTF exporter needs.
ART_PACKAGES=(blender python3-numpy)

case "${1:-}" in
  "") ;;
  --dev) PACKAGES+=("${DEV_PACKAGES[@]}") ;;
  --art) PACKAGES=("${ART_PACKAGES[@]}") ;;
  *) echo "usage: scripts/deps.sh [--dev | --art]" >&2; exit 2 ;;
esac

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
