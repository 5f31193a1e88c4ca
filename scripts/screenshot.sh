#!/usr/bin/env bash
# Takes the picture of the time clock in docs/timeclock.png: the desktop program on fresh demo data
# in a private base folder, under Xvfb. The program paints its main window into the file named by
# HORVIK_SCREENSHOT once the first ticks have run.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${HORVIK_BUILD_DIR:-build/release}
if [ ! -x "$build/src/app/horvik" ] || [ ! -x "$build/src/app/horvikctl" ]; then
  cmake --preset release
  cmake --build --preset release --target horvik horvikctl -j "$(nproc 2>/dev/null || echo 2)"
fi
bin=$(cd "$build/src/app" && pwd)

# The status bar shows the data folder, so the picture is taken in a folder a site would use.
if [ -w /srv ] && [ ! -e /srv/horvik ]; then
  work=/srv/horvik
  mkdir -p "$work"
else
  work=$(mktemp -d)
fi
trap 'rm -rf "$work"' EXIT
export HORVIK_HOME="$work/home" HORVIK_SETTINGS="$work/settings" XDG_RUNTIME_DIR="$work/run" LANG=C.UTF-8
mkdir -p "$HORVIK_HOME" "$HORVIK_SETTINGS"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# The demo data, with the administrator's password changed so that no warning covers the window.
# The administrator's password is its ID, both in a new database and in the demo data.
HORVIK_PASSWORD=ADMIN "$bin/horvikctl" --demo --user ADMIN demo >/dev/null
printf 'demo\ndemo\n' | HORVIK_PASSWORD=ADMIN "$bin/horvikctl" --demo --user ADMIN passwd ADMIN >/dev/null

shot="$work/timeclock.png"
export HORVIK_SCREENSHOT="$shot" BIN="$bin"
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  "$BIN/horvik" NODUPCHECK demo L ADMIN demo &
  pid=$!
  for _ in $(seq 1 600); do
    xwininfo -root -tree 2>/dev/null | grep -qi "horvik" && break
    sleep 0.1
  done
  for _ in $(seq 1 600); do
    [ -s "$HORVIK_SCREENSHOT" ] && break
    sleep 0.1
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
'
[ -s "$shot" ] || { echo "no screenshot was taken" >&2; exit 1; }
mkdir -p docs
cp "$shot" docs/timeclock.png
echo "docs/timeclock.png"
