#!/usr/bin/env bash
# Installs every Debian 12 package the build, the tests and the demonstration need.
set -euo pipefail
packages=(
  cmake ninja-build g++ pkg-config
  libwxgtk3.2-dev zlib1g-dev libgtest-dev libgmock-dev libbenchmark-dev
  libgcrypt20-dev minisign
  xclip
  clang libclang-rt-14-dev
  xvfb xdotool x11-utils imagemagick inotify-tools
  nginx-light tinyproxy zip unzip curl python3 util-linux procps iproute2 time
  g++-mingw-w64-x86-64-posix libz-mingw-w64-dev libgcrypt-mingw-w64-dev googletest
  wine64 wine fonts-wine
)
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update
  apt-get install -y --no-install-recommends "${missing[@]}"
fi
# The packaged services are not wanted running; tests and the demo start their own.
for service in nginx tinyproxy; do
  systemctl disable --now "$service" >/dev/null 2>&1 || service "$service" stop >/dev/null 2>&1 || true
done
