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
  xvfb xauth xdotool imagemagick locales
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
# With VELUNE_TEST_LOCALE=1 (make test): the locale with a decimal comma that some tests run under.
test_locale=de_DE.UTF-8
has_test_locale() {
  [ "${VELUNE_TEST_LOCALE:-0}" != 1 ] || locale -a 2>/dev/null | grep -qix 'de_DE\.utf-\?8'
}
if [ ${#missing[@]} -eq 0 ] && has_test_locale; then exit 0; fi

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
    SUDO=sudo
  else
    if [ ${#missing[@]} -ne 0 ]; then
      echo "install-deps: these Debian packages are missing: ${missing[*]}" >&2
      echo "install-deps: install them as root: apt-get install --no-install-recommends ${missing[*]}" >&2
    fi
    has_test_locale || echo "install-deps: the locale $test_locale is missing;" \
      "make it as root: localedef -i de_DE -c -f UTF-8 $test_locale" >&2
    exit 1
  fi
else
  SUDO=
fi

if [ ${#missing[@]} -ne 0 ]; then
  echo "install-deps: installing ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if ! has_test_locale; then
  echo "install-deps: making the locale $test_locale"
  $SUDO localedef -i de_DE -c -f UTF-8 "$test_locale"
fi
