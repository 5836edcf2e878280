#!/usr/bin/env bash
# Runs a command beside a PostgreSQL server of its own: initdb into a temporary folder, the server
# on a Unix socket in that folder (no TCP port), a database owned by a role that creates the
# results store's schema and a station role that may only insert and read, both with random
# passwords. The command gets:
#   QUORVA_TEST_POSTGRES          the station role's connection URI (password included)
#   QUORVA_TEST_POSTGRES_OWNER    the owner role's connection URI
#   QUORVA_TEST_POSTGRES_RESTART  a script that restarts the server (fast shutdown, then start)
# The server is stopped and the folder removed when the command ends, also when it fails.
# PostgreSQL refuses to run as root: run as root, the server runs as the system user postgres
# (which Debian's postgresql package creates).
# Usage: scripts/with-postgres.sh COMMAND [ARGUMENTS...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: $0 COMMAND [ARGUMENTS...]" >&2; exit 2; }

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "$0: no PostgreSQL server; scripts/install-deps.sh installs it" >&2; exit 1; }

folder=$(mktemp -d "${TMPDIR:-/tmp}/quorva-postgres.XXXXXX")
chmod 755 "$folder"
as_server=()
superuser=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$folder"
  as_server=(runuser -u postgres --)
  superuser=postgres
fi
data=$folder/data
log=$folder/server.log

stop() {
  "${as_server[@]}" "$bindir/pg_ctl" -D "$data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$folder"
}
trap stop EXIT

password() { head -c 18 /dev/urandom | od -An -tx1 | tr -d ' \n'; }
owner_password=$(password)
station_password=$(password)

"${as_server[@]}" "$bindir/initdb" -D "$data" -U "$superuser" -A scram-sha-256 --auth-local=peer \
  --no-instructions -E UTF8 >"$folder/initdb.log" 2>&1 || { cat "$folder/initdb.log" >&2; exit 1; }
# The superuser by its system user (peer); every other role with its password.
cat >"$folder/pg_hba.conf" <<HBA
local all $superuser peer
local all all scram-sha-256
HBA
"${as_server[@]}" cp "$folder/pg_hba.conf" "$data/pg_hba.conf"
cat >"$folder/server.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$folder'
max_connections = 100
CONF
"${as_server[@]}" sh -c "cat '$folder/server.conf' >> '$data/postgresql.conf'"

start_server() {
  "${as_server[@]}" "$bindir/pg_ctl" -D "$data" -l "$log" -w start >/dev/null
}
start_server || { cat "$log" >&2; exit 1; }

psql() { "${as_server[@]}" "$bindir/psql" -h "$folder" -U "$superuser" -d "$1" -v ON_ERROR_STOP=1 -q; }
# The owner may make roles, so that a test makes one that may only read.
psql postgres <<SQL
CREATE ROLE quorva_owner LOGIN CREATEROLE PASSWORD '$owner_password';
CREATE ROLE quorva_station LOGIN PASSWORD '$station_password';
CREATE DATABASE quorva OWNER quorva_owner;
SQL
# The grants a station needs, given once for every table the owner creates.
psql quorva <<SQL
ALTER DEFAULT PRIVILEGES FOR ROLE quorva_owner GRANT SELECT, INSERT ON TABLES TO quorva_station;
ALTER DEFAULT PRIVILEGES FOR ROLE quorva_owner GRANT USAGE ON SCHEMAS TO quorva_station;
SQL

cat >"$folder/restart" <<RESTART
#!/bin/sh
exec ${as_server[*]} "$bindir/pg_ctl" -D "$data" -l "$log" -m fast -w restart >/dev/null
RESTART
chmod 755 "$folder/restart"

export QUORVA_TEST_POSTGRES="postgresql://quorva_station:$station_password@/quorva?host=$folder"
export QUORVA_TEST_POSTGRES_OWNER="postgresql://quorva_owner:$owner_password@/quorva?host=$folder"
export QUORVA_TEST_POSTGRES_RESTART="$folder/restart"
"$@"
