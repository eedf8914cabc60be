#!/usr/bin/env bash
# Installs every Debian package the build and the tests need; does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git
  libwxgtk3.2-dev libgtk-3-dev
  libopencv-dev
  libglew-dev
  libeigen3-dev
  libglm-dev
  rapidjson-dev
  fonts-roboto-unhinted fonts-entypo
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri libx11-dev libgl-dev libxtst-dev openbox
  libstb-dev
  clang libclang-rt-14-dev
  libcairo2-dev libfreetype-dev
  libavformat-dev libavcodec-dev libswscale-dev libavutil-dev libx264-dev
  libdeflate-dev libspng-dev libcurl4-openssl-dev zlib1g-dev libpng-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  SUDO=sudo
else
  SUDO=
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"
