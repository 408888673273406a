#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need.
# Only missing packages are installed, so a second run does nothing.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qtbase5-dev qtbase5-dev-tools libqt5opengl5-dev libqt5svg5-dev qttools5-dev-tools
  libqwt-qt5-dev
  librdkit-dev rdkit-data python3-rdkit
  libboost-iostreams-dev zlib1g-dev
  libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
  libglew-dev libglu1-mesa-dev libgl1-mesa-dri
  libminizip-dev libxlsxwriter-dev qtkeychain-qt5-dev
  xvfb xauth mesa-utils
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  python3-openpyxl python3-xlib python3-pil openssl
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "Missing packages: ${missing[*]}" >&2
  echo "Run this script as root (or install them with apt-get)." >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
