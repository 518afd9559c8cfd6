#!/usr/bin/env bash
# Installs the Debian 12 packages that building, testing and running VELUNE4 need.
# Idempotent: only missing packages are installed, and the package lists are refreshed only then.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev libqt6opengl6-dev qt6-image-formats-plugins
  libpugixml-dev libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  libgl1-mesa-dri libglx-mesa0 libegl-mesa0 fonts-dejavu-core
  xvfb xauth imagemagick
)
if [ "${VELUNE_BENCH_TOOLS:-0}" = 1 ]; then
  # Reference programs the benchmark scripts compare against.
  packages+=(libvips-tools assimp-utils)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    SUDO=sudo
  else
    echo "install-deps: these Debian packages are missing: ${missing[*]}" >&2
    echo "install-deps: install them as root: apt-get install --no-install-recommends ${missing[*]}" >&2
    exit 1
  fi
else
  SUDO=
fi

echo "install-deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
