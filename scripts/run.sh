#!/usr/bin/env bash
# Builds Horvik and starts it on the demo database in the sample folder. Installs missing Debian
# packages first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release
cmake --build --preset release -j "$jobs"
ctl=build/release/src/app/horvikctl
"$ctl" --demo init
"$ctl" --demo log
