# Sourced by test.sh: starts a throw-away PostgreSQL 15 server on 127.0.0.1
# and exports HALVORA_TEST_PG with its URL. halvora_pg_stop stops and removes it.
HALVORA_PG_DIR=$(mktemp -d)
HALVORA_PG_PORT=${HALVORA_PG_PORT:-55432}
mkdir -p "$HALVORA_PG_DIR/sock"
chown -R postgres: "$HALVORA_PG_DIR"
runuser -u postgres -- /usr/lib/postgresql/15/bin/initdb -D "$HALVORA_PG_DIR/data" -U postgres -A trust --no-sync >/dev/null
runuser -u postgres -- /usr/lib/postgresql/15/bin/pg_ctl -D "$HALVORA_PG_DIR/data" -l "$HALVORA_PG_DIR/log" -w \
  -o "-c listen_addresses=127.0.0.1 -p $HALVORA_PG_PORT -k $HALVORA_PG_DIR/sock -c fsync=off" start >/dev/null
export HALVORA_TEST_PG="postgresql://postgres@127.0.0.1:$HALVORA_PG_PORT/postgres"
halvora_pg_stop() {
  runuser -u postgres -- /usr/lib/postgresql/15/bin/pg_ctl -D "$HALVORA_PG_DIR/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -rf "$HALVORA_PG_DIR"
}
