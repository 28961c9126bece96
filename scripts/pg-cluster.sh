#!/usr/bin/env bash
# A throwaway PostgreSQL cluster for tests and development.
#
#   pg-cluster.sh start [DIR]   creates the cluster in DIR (default: a new temporary folder),
#                               starts it and prints DIR on standard output
#   pg-cluster.sh env DIR       prints the shell lines that point libpq at it
#   pg-cluster.sh stop DIR      stops the server and removes DIR
#
# The server runs as an unprivileged user (the caller, or "nobody" when the caller is root),
# listens on 127.0.0.1 only, on a free port, without a Unix socket, and accepts SCRAM
# passwords only. The superuser for setting up databases is "velka_admin"; its password is
# in DIR/superuser.password (mode 0600). DIR/conninfo holds the libpq keyword string
# without the password; DIR/env the lines that `env` prints.
# When the server cannot start, the command fails and prints the reason and the server log.
set -euo pipefail

PGBIN=${PGBIN:-}
if [[ -z "$PGBIN" ]]; then
  for candidate in /usr/lib/postgresql/*/bin; do
    [[ -x "$candidate/initdb" ]] && PGBIN=$candidate
  done
fi

fail() {
  echo "pg-cluster: $*" >&2
  exit 1
}

# Runs a server program as the cluster's owner.
as_owner() {
  if [[ -n "${RUN_AS:-}" ]]; then
    runuser -u "$RUN_AS" -- "$@"
  else
    "$@"
  fi
}

port_free() {
  ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start() {
  [[ -n "$PGBIN" && -x "$PGBIN/initdb" ]] ||
    fail "PostgreSQL server programs not found (install the postgresql package or set PGBIN)"
  local dir=${1:-}
  if [[ -z "$dir" ]]; then
    dir=$(mktemp -d "${TMPDIR:-/tmp}/velka-pg.XXXXXX")
  else
    mkdir -p "$dir"
  fi
  dir=$(cd "$dir" && pwd)
  [[ -e "$dir/data" ]] && fail "$dir already holds a cluster"

  RUN_AS=""
  if [[ $(id -u) -eq 0 ]]; then
    RUN_AS=${PG_CLUSTER_USER:-nobody}
    id "$RUN_AS" >/dev/null 2>&1 || fail "user $RUN_AS does not exist"
    chmod 0755 "$dir"
  fi
  echo "${RUN_AS}" >"$dir/owner"

  # The superuser's password: random, only in a file that only its owner reads.
  (umask 077 && head -c 24 /dev/urandom | base64 | tr -d '/+=' >"$dir/superuser.password")
  mkdir -m 0700 "$dir/data"
  if [[ -n "$RUN_AS" ]]; then
    # initdb reads the password as the cluster's owner: a copy it owns, removed afterwards.
    install -m 0600 -o "$RUN_AS" "$dir/superuser.password" "$dir/data.pw"
    chown "$RUN_AS" "$dir/data"
  else
    cp "$dir/superuser.password" "$dir/data.pw"
  fi
  if ! as_owner "$PGBIN/initdb" -D "$dir/data" -U velka_admin --pwfile="$dir/data.pw" \
      --auth-host=scram-sha-256 --auth-local=scram-sha-256 -E UTF8 --locale=C.UTF-8 \
      >"$dir/initdb.log" 2>&1; then
    rm -f "$dir/data.pw"
    cat "$dir/initdb.log" >&2
    fail "initdb failed (log above)"
  fi
  rm -f "$dir/data.pw"
  cat >>"$dir/data/postgresql.conf" <<'EOF'
listen_addresses = '127.0.0.1'
unix_socket_directories = ''
password_encryption = 'scram-sha-256'
max_connections = 60
shared_buffers = 64MB
fsync = off
synchronous_commit = off
full_page_writes = off
EOF
  # Only TCP on the loopback address, and only with a SCRAM password.
  cat >"$dir/data/pg_hba.conf" <<'EOF'
host all all 127.0.0.1/32 scram-sha-256
EOF

  local port started=""
  for _ in 1 2 3 4 5 6 7 8; do
    port=$((20000 + RANDOM % 30000))
    port_free "$port" || continue
    if as_owner "$PGBIN/pg_ctl" -D "$dir/data" -o "-p $port" -l "$dir/data/server.log" -w -t 60 start \
        >"$dir/pg_ctl.log" 2>&1; then
      started=yes
      break
    fi
    # Another program may have taken the port between the check and the start: try another.
    grep -q "could not bind" "$dir/data/server.log" 2>/dev/null || break
  done
  if [[ -z "$started" ]]; then
    cat "$dir/pg_ctl.log" "$dir/data/server.log" >&2 2>/dev/null || true
    fail "the server did not start (log above)"
  fi
  echo "host=127.0.0.1 port=$port user=velka_admin dbname=postgres" >"$dir/conninfo"
  cat >"$dir/env" <<EOF
export PGHOST=127.0.0.1 PGPORT=$port PGUSER=velka_admin PGDATABASE=postgres
export PGPASSFILE=$dir/pgpass
export VELKA_PG_CLUSTER=$dir
EOF
  (umask 077 && echo "127.0.0.1:$port:*:velka_admin:$(cat "$dir/superuser.password")" >"$dir/pgpass")
  echo "$dir"
}

stop() {
  local dir=${1:?usage: pg-cluster.sh stop DIR}
  [[ -d "$dir/data" ]] || fail "$dir holds no cluster"
  RUN_AS=$(cat "$dir/owner" 2>/dev/null || true)
  as_owner "$PGBIN/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}

case "${1:-}" in
  start) start "${2:-}" ;;
  stop) stop "${2:-}" ;;
  env)
    dir=${2:?usage: pg-cluster.sh env DIR}
    cat "$dir/env"
    ;;
  *)
    echo "usage: pg-cluster.sh start [DIR] | env DIR | stop DIR" >&2
    exit 2
    ;;
esac
