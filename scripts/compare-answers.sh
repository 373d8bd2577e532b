#!/usr/bin/env bash
# The engine's answers, recorded from one build and compared with another byte
# for byte: every callJson answer of halvora-record-answers (reference tables,
# fuzz seeds, damaged arguments, read-back results) and every halvora-plan run
# of the command-line tests, of the example and of the plan seeds with each
# output flag.
#
#   scripts/compare-answers.sh record DIR   records the answers of build/ into DIR
#   scripts/compare-answers.sh compare DIR  records them again and compares with DIR
#
# Needs build/bin/halvora-record-answers and build/bin/halvora-plan.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bin=${HALVORA_BUILD:-$root/build}/bin
mode=${1:-}
dir=${2:-}
[ -n "$dir" ] && { [ "$mode" = record ] || [ "$mode" = compare ]; } || {
  echo "usage: $0 record|compare DIR" >&2
  exit 2
}

record() {
  local out=$1
  rm -rf "$out"
  mkdir -p "$out/cli" "$out/work"
  "$bin/halvora-record-answers" engine/tests/reference engine/fuzz/corpus >"$out/answers.txt"

  # The command-line tests, with each run of the planner written down.
  local wrapper=$out/work/halvora-plan
  cat >"$wrapper" <<WRAP
#!/usr/bin/env bash
n=\$(ls "$out/cli" | wc -l)
name=\$(printf 'test-%04d' "\$n")
printf '%s\n' "\$*" | sed "s|$out/work|WORK|g" >"$out/cli/\$name.args"
set +e
"$bin/halvora-plan" "\$@" >"$out/cli/\$name.out" 2>"$out/cli/\$name.err"
status=\$?
echo "\$status" >"$out/cli/\$name.status"
cat "$out/cli/\$name.out"
cat "$out/cli/\$name.err" >&2
exit \$status
WRAP
  chmod +x "$wrapper"
  local script
  for script in engine/cli/cli_test.cmake engine/cli/rebreather_cli_test.cmake engine/cli/contingency_cli_test.cmake; do
    cmake -DPLAN="$wrapper" -DWORK="$out/work" -P "$script" >/dev/null
  done

  # The example and the plan seeds with each output flag; run_cli numbers
  # each run through the caller's i.
  local input flags i=0
  run_cli() {
    i=$((i + 1))
    local name status
    name=$(printf 'run-%04d' "$i")
    printf '%s %s\n' "$1" "$2" >"$out/cli/$name.args"
    # shellcheck disable=SC2086
    "$bin/halvora-plan" $2 "$1" >"$out/cli/$name.out" 2>"$out/cli/$name.err" && status=0 || status=$?
    echo "$status" >"$out/cli/$name.status"
  }
  for input in engine/cli/examples/*.json engine/fuzz/corpus/plan/*.json; do
    for flags in "" "--json" "--imperial" "--contingency" "--contingency --json" "--print-input"; do
      run_cli "$input" "$flags"
    done
  done
  for input in engine/fuzz/corpus/successive/*.json; do
    for flags in "--successive" "--successive --json"; do
      run_cli "$input" "$flags"
    done
  done
  rm -rf "$out/work"
  # Ids the planner makes up are random: compared as one placeholder.
  sed -i -E 's/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/<uuid>/g' "$out/answers.txt" "$out"/cli/*
  sed -i "s|$out/work|WORK|g" "$out"/cli/*
}

if [ "$mode" = record ]; then
  record "$dir"
  echo "recorded $(wc -l <"$dir/answers.txt") callJson answers and $(ls "$dir/cli" | grep -c '\.out$') halvora-plan runs in $dir"
  exit 0
fi

fresh=$(mktemp -d)
trap 'rm -rf "$fresh"' EXIT
record "$fresh/now"
answers=$(wc -l <"$dir/answers.txt")
runs=$(ls "$dir/cli" | grep -c '\.out$')
if cmp -s "$dir/answers.txt" "$fresh/now/answers.txt" && diff -r "$dir/cli" "$fresh/now/cli" >/dev/null; then
  echo "identical: $answers callJson answers and $runs halvora-plan runs"
  exit 0
fi
diff <(cut -c1-400 "$dir/answers.txt") <(cut -c1-400 "$fresh/now/answers.txt") | head -20 || true
diff -r "$dir/cli" "$fresh/now/cli" | head -20 || true
echo "DIFFERENT answers (compared $answers callJson answers and $runs halvora-plan runs)" >&2
exit 1
