#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for the tests.
#
#   scripts/pg-cluster.sh start DIR PORT   creates (when new) and starts a cluster in DIR, listening on
#                                          127.0.0.1:PORT and a socket, with the database "horvik";
#                                          prints the connection settings as shell assignments
#   scripts/pg-cluster.sh stop DIR [PORT]  stops it
#
# As root the server tools run as the postgres user. Progress goes to standard error, the settings alone
# to standard output, so that `settings=$(scripts/pg-cluster.sh start ...)` can be evaluated.
set -euo pipefail

usage() {
  echo "usage: $0 start DIR PORT | stop DIR [PORT]" >&2
  exit 2
}

say() { echo "pg-cluster: $*" >&2; }

# The newest installed server's tools, unless PG_BINDIR names them.
find_bindir() {
  if [ -n "${PG_BINDIR:-}" ]; then
    echo "$PG_BINDIR"
    return
  fi
  local best="" best_version=0 dir version
  for dir in /usr/lib/postgresql/*/bin; do
    version=${dir#/usr/lib/postgresql/}
    version=${version%/bin}
    if [ -x "$dir/initdb" ] && [[ "$version" =~ ^[0-9]+$ ]] && [ "$version" -gt "$best_version" ]; then
      best=$dir
      best_version=$version
    fi
  done
  if [ -z "$best" ] && command -v initdb >/dev/null 2>&1; then
    best=$(dirname "$(command -v initdb)")
  fi
  if [ -z "$best" ]; then
    say "no PostgreSQL server tools found (install postgresql-15, or set PG_BINDIR)"
    exit 1
  fi
  echo "$best"
}

# Runs a server tool as the postgres user when we are root (initdb refuses to run as root).
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u postgres -- "$@"
  else
    "$@"
  fi
}

# The socket lives in DIR when its path is short enough for a Unix socket, else in a short folder of its own.
socket_dir_for() {
  local dir=$1 port=$2
  if [ -f "$dir/socket-dir" ]; then
    cat "$dir/socket-dir"
    return
  fi
  local sock=$dir
  if [ $((${#dir} + ${#port} + 13)) -gt 100 ]; then
    sock=$(TMPDIR='' mktemp -d -t hvpg.XXXXXX)
  fi
  echo "$sock" >"$dir/socket-dir"
  echo "$sock"
}

start() {
  local dir=$1 port=$2
  [[ "$port" =~ ^[0-9]+$ ]] || usage
  local bindir
  bindir=$(find_bindir)
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  local sock
  sock=$(socket_dir_for "$dir" "$port")
  if [ "$(id -u)" -eq 0 ]; then
    chown postgres: "$dir" "$sock"
    if ! runuser -u postgres -- test -w "$dir"; then
      say "the postgres user cannot reach $dir: choose a folder whose parents it may enter"
      exit 1
    fi
  fi
  chmod 700 "$dir"
  local data=$dir/data log=$dir/postgres.log
  if [ ! -f "$data/PG_VERSION" ]; then
    say "creating a cluster in $data"
    if ! as_owner "$bindir/initdb" -D "$data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 -N \
      >"$dir/initdb.log" 2>&1 </dev/null; then
      cat "$dir/initdb.log" >&2
      say "initdb failed"
      exit 1
    fi
  fi
  say "starting on port $port"
  # Always with a log file: without one the server keeps the caller's output open.
  if ! as_owner "$bindir/pg_ctl" -D "$data" -l "$log" -w -t 60 -o "-p $port -k '$sock' \
-c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off -c full_page_writes=off \
-c max_connections=300" start >&2 </dev/null; then
    tail -n 30 "$log" >&2 || true
    say "the server did not start"
    exit 1
  fi
  if ! as_owner "$bindir/psql" -h "$sock" -p "$port" -U postgres -d postgres -X -q -v ON_ERROR_STOP=1 \
    -c "SELECT 1 FROM pg_database WHERE datname = 'horvik'" -t -A </dev/null | grep -q 1; then
    as_owner "$bindir/psql" -h "$sock" -p "$port" -U postgres -d postgres -X -q -v ON_ERROR_STOP=1 \
      -c "CREATE DATABASE horvik" </dev/null >&2
  fi
  echo "HORVIK_TEST_PG='host=127.0.0.1 port=$port dbname=horvik user=postgres'"
  echo "HORVIK_TEST_PG_SOCKET='$sock'"
}

stop() {
  local dir=$1
  local bindir
  bindir=$(find_bindir)
  if [ -f "$dir/data/postmaster.pid" ]; then
    as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >&2 </dev/null ||
      say "stop failed; see $dir/postgres.log"
  fi
  if [ -f "$dir/socket-dir" ]; then
    local sock
    sock=$(cat "$dir/socket-dir")
    # A socket folder of its own is removed; DIR itself stays for its owner to remove.
    if [ "$sock" != "$dir" ] && [ "$sock" != "$(cd "$dir" && pwd)" ]; then rm -rf "$sock"; fi
  fi
}

[ $# -ge 2 ] || usage
case "$1" in
  start) [ $# -eq 3 ] || usage; start "$2" "$3" ;;
  stop) stop "$2" ;;
  *) usage ;;
esac
