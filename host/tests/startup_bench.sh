#!/usr/bin/env bash
# Measures the time from exec to the first drawn welcome screen (the element
# laid out, fonts loaded, two frames drawn), under Xvfb, with fresh web
# storage each run (a cold start), then again with the storage of the run
# before (a warm start: WebKit's caches filled). Prints each run, the median,
# the median of every start-up phase (ms since exec; the host's own steps and
# the page's marks) and the processor time the program and its WebKit helper
# processes had used by then (less sensitive to a busy machine than the wall
# time).
# The figures come from the window tests' probe (smoke/smoke_module.cpp),
# loaded into the program through GTK_MODULES.
#   startup_bench.sh <halvora executable> <smoke probe module> [runs]
set -euo pipefail
halvora=$1
probe=$(realpath "$2")  # GTK_MODULES takes a name or an absolute path
runs=${3:-7}

# Runs inside xvfb-run: starts the program, waits for the drawn screen, prints
# the processor time (ms) the program and all its descendants had used by
# then, and the host's smoke lines.
# shellcheck disable=SC2016
inner='
  "$1" > "$2/out.log" 2>/dev/null & pid=$!
  for _ in $(seq 1 1200); do grep -q "^smoke: phases" "$2/out.log" && break; sleep 0.05; done
  pids=($pid) queue=($pid)
  while ((${#queue[@]})); do
    for child in $(ps -o pid= --ppid "${queue[0]}" 2>/dev/null); do pids+=($child) queue+=($child); done
    queue=("${queue[@]:1}")
  done
  ticks=0
  for p in "${pids[@]}"; do
    # utime and stime: fields 14 and 15, the 12th and 13th after the command name.
    [ -r /proc/$p/stat ] && ticks=$((ticks + $(sed "s/.*) //" /proc/$p/stat | awk "{print \$12 + \$13}")))
  done
  echo "smoke: cpu_ms=$((ticks * 1000 / $(getconf CLK_TCK)))"
  kill $pid; wait $pid 2>/dev/null
  grep "^smoke: \(drawn_ms\|phases\)" "$2/out.log"'

start_once() {  # start_once <home folder>: prints the host's smoke lines
  local home=$1
  mkdir -p "$home/run" && chmod 700 "$home/run"
  HOME=$home XDG_DATA_HOME=$home/data XDG_CACHE_HOME=$home/cache XDG_CONFIG_HOME=$home/config \
    XDG_RUNTIME_DIR=$home/run DBUS_SESSION_BUS_ADDRESS=unix:path=$home/no-bus NO_AT_BRIDGE=1 \
    GTK_MODULES=$probe \
    HALVORA_SMOKE_SCREENSHOT=$home/shot.png HALVORA_SMOKE_SELECTOR=main.welcome-backdrop \
    xvfb-run -a -s "-screen 0 1600x1000x24" bash -c "$inner" _ "$halvora" "$home" || true
}

declare -A samples
run_series() {  # run_series <label> <cold|warm>
  local label=$1 kind=$2 i home lines ms cpu
  local -a times=() cpus=()
  home=$(mktemp -d)
  [ "$kind" = warm ] && start_once "$home" >/dev/null  # fills the caches
  for i in $(seq 1 "$runs"); do
    if [ "$kind" = cold ]; then
      for _ in $(seq 1 50); do rm -rf "$home" 2>/dev/null && break; sleep 0.1; done
      home=$(mktemp -d)
    fi
    lines=$(start_once "$home")
    ms=$(sed -n 's/^smoke: drawn_ms=\([0-9]*\).*/\1/p' <<<"$lines")
    cpu=$(sed -n 's/^smoke: cpu_ms=\([0-9]*\).*/\1/p' <<<"$lines")
    echo "$label run $i: ${ms:-failed} ms (processor ${cpu:-?} ms)"
    [ -n "$ms" ] && times+=("$ms")
    [ -n "$cpu" ] && cpus+=("$cpu")
    for pair in $(sed -n 's/^smoke: phases //p' <<<"$lines"); do
      samples[$label:${pair%%=*}]+="${pair#*=} "
    done
  done
  for _ in $(seq 1 50); do rm -rf "$home" 2>/dev/null && break; sleep 0.1; done
  echo "$label median: $(median "${times[@]}") ms to the drawn welcome screen, processor $(median "${cpus[@]}") ms, of ${#times[@]} runs"
}

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print "-"}'; }

print_phases() {  # print_phases <label>
  local label=$1 phase
  echo "$label phases (median ms since exec):"
  for phase in toolkit_ready view_created window_shown load_started load_committed document dom_interactive \
               scripts_fetched styles_fetched fonts_fetched first_contentful_paint dom_content_loaded load_finished \
               engine_fetched drawn; do
    [ -n "${samples[$label:$phase]:-}" ] || continue
    # shellcheck disable=SC2086
    printf '  %-24s %s\n' "$phase" "$(median ${samples[$label:$phase]})"
  done
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
run_series cold cold
run_series warm warm
print_phases cold
print_phases warm
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
