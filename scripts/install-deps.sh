#!/usr/bin/env bash
# Installs the Debian packages Horvik builds and tests with, only those that are missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-serialport-dev qt6-multimedia-dev qt6-svg-dev
  libsqlite3-dev sqlite3 libpq-dev postgresql-15
  libzip-dev zlib1g-dev zipcmp zipmerge ziptool unzip zip
  libavahi-client-dev libxss-dev libsodium-dev libfprint-2-dev libfmt-dev libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation poppler-utils socat xvfb xauth x11-utils
  clang-format python3-dbfread python3-dbf
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
