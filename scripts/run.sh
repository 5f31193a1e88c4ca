#!/usr/bin/env bash
# Builds Horvik and starts the desktop program on the demo database in the sample folder (the demo data
# is made on first use). Installs missing Debian packages first. Without a display the program runs
# under Xvfb, which shows nothing but proves the start.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release
cmake --build --preset release -j "$jobs"
bin=build/release/src/app
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin/horvik" demo
fi
echo "No display: starting horvik demo under Xvfb (end it with Ctrl+C)."
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/horvik" demo
