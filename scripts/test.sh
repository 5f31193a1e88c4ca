#!/usr/bin/env bash
# Builds Horvik and runs the whole test suite. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset dev
cmake --build --preset dev -j "$jobs"

# The tests labelled "pg" run against a throwaway PostgreSQL cluster started here and stopped on exit.
# HORVIK_SKIP_PG=1 skips them (they report as skipped); a cluster that does not start fails the run.
if [ "${HORVIK_SKIP_PG:-}" = 1 ]; then
  echo "PostgreSQL tests skipped: HORVIK_SKIP_PG=1 is set" >&2
  unset HORVIK_TEST_PG
else
  # The system's temporary folder (TMPDIR may be private), which the postgres user can enter.
  pg_dir=$(TMPDIR='' mktemp -d -t hvpg.XXXXXX)
  trap 'scripts/pg-cluster.sh stop "$pg_dir" || true; rm -rf "$pg_dir"' EXIT
  # A free port away from the standard 5432, so a running server is never touched.
  pg_port=$((54320 + $$ % 500))
  while (exec 3<>"/dev/tcp/127.0.0.1/$pg_port") 2>/dev/null; do pg_port=$((pg_port + 1)); done
  if ! pg_settings=$(scripts/pg-cluster.sh start "$pg_dir" "$pg_port" </dev/null); then
    echo "error: the PostgreSQL test cluster did not start (set HORVIK_SKIP_PG=1 to run without it)" >&2
    exit 1
  fi
  set -a
  eval "$pg_settings"
  set +a
  echo "PostgreSQL test cluster on port $pg_port" >&2
fi

ctest --preset dev -j "$jobs"
