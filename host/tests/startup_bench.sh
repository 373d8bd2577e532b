#!/usr/bin/env bash
# Measures the time from exec to the first drawn welcome screen (the element
# laid out, fonts loaded, two frames drawn), under Xvfb,
# with fresh web storage each run; prints each run and the median.
#   startup_bench.sh <halvora executable> [runs]
set -euo pipefail
halvora=$1
runs=${2:-7}
times=()
for i in $(seq 1 "$runs"); do
  tmp=$(mktemp -d)
  mkdir -p "$tmp/run" && chmod 700 "$tmp/run"
  line=$(HOME=$tmp XDG_DATA_HOME=$tmp/data XDG_CACHE_HOME=$tmp/cache XDG_CONFIG_HOME=$tmp/config \
    XDG_RUNTIME_DIR=$tmp/run DBUS_SESSION_BUS_ADDRESS=unix:path=$tmp/no-bus NO_AT_BRIDGE=1 \
    HALVORA_SMOKE_SCREENSHOT=$tmp/shot.png HALVORA_SMOKE_SELECTOR=main.welcome-backdrop \
    xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
      "$1" > "$2/out.log" 2>/dev/null & pid=$!
      for _ in $(seq 1 1200); do grep -q "^smoke: ready_ms=" "$2/out.log" && break; sleep 0.05; done
      kill $pid; wait $pid 2>/dev/null
      grep "^smoke: drawn_ms=" "$2/out.log"' _ "$halvora" "$tmp" || true)
  for _ in $(seq 1 50); do rm -rf "$tmp" 2>/dev/null && break; sleep 0.1; done
  ms=$(sed -n 's/^smoke: drawn_ms=\([0-9]*\).*/\1/p' <<<"$line")
  echo "run $i: ${ms:-failed} ms"
  [ -n "$ms" ] && times+=("$ms")
done
printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {if (NR) print "median:", a[int((NR+1)/2)], "ms of", NR, "runs"}'
