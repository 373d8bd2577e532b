#!/usr/bin/env bash
# Checks the built Debian packages as a user receives them.
#   package_test.sh lintian <packages folder>
#   package_test.sh plan    <packages folder> <README.md> <readme_test.cmake>
#   package_test.sh server  <packages folder>
#   package_test.sh desktop <packages folder> <signin_smoke_test.sh> <smoke probe module>
# The files are unpacked with dpkg-deb -x and run from there.
set -euo pipefail
mode=$1
packages=$(cd "$2" && pwd)
shopt -s nullglob
desktop_deb=("$packages"/halvora_*.deb)
server_deb=("$packages"/halvora-server_*.deb)
if [ ${#desktop_deb[@]} -ne 1 ] || [ ${#server_deb[@]} -ne 1 ]; then
  echo "FAILED: expected one halvora and one halvora-server package in $packages, found: $(ls "$packages" 2>&1)"
  exit 1
fi

tmp=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; exit 1; }

unpack() {  # deb folder
  mkdir -p "$2"
  dpkg-deb -x "$1" "$2"
}

case $mode in
lintian)
  # Errors fail; warnings and notes are shown.
  for deb in "${desktop_deb[0]}" "${server_deb[0]}"; do
    echo "== $(basename "$deb")"
    dpkg-deb --info "$deb" | sed -n '/Package:/,$p'
  done
  lintian --fail-on error --display-info --no-tag-display-limit "${desktop_deb[0]}" "${server_deb[0]}" \
    || fail "lintian reports errors"
  echo "lintian: no errors"
  # apt resolves every dependency the packages declare (nothing is installed).
  apt-get install --simulate -qq "${desktop_deb[0]}" "${server_deb[0]}" >"$tmp/apt.log" 2>&1 \
    || { cat "$tmp/apt.log"; fail "apt cannot install the packages"; }
  echo "apt: the packages install"
  ;;

plan)
  readme=$3
  readme_test=$4
  root=$tmp/root
  unpack "${desktop_deb[0]}" "$root"
  plan=$root/usr/bin/halvora-plan
  [ -x "$plan" ] || fail "no /usr/bin/halvora-plan in the package"
  "$plan" --version | grep -qx "halvora-plan [0-9.]*" || fail "halvora-plan --version: $("$plan" --version)"
  # Every README example, with the example documents where the package put them.
  cmake -DPLAN="$plan" -DREADME="$readme" -DEXAMPLES="$root/usr/share/halvora/examples" -P "$readme_test"
  ;;

server)
  root=$tmp/root
  unpack "${server_deb[0]}" "$root"
  unit=$root/lib/systemd/system/halvora-server.service
  defaults=$root/etc/default/halvora-server
  [ -f "$unit" ] || fail "no systemd unit in the package"
  [ -f "$defaults" ] || fail "no /etc/default/halvora-server in the package"
  grep -qx 'User=halvora' "$unit" || fail "the unit does not run as the halvora user"
  grep -qx 'StateDirectory=halvora' "$unit" || fail "the unit keeps no state under /var/lib/halvora"
  # systemd reads the unit (pointed at the unpacked program).
  sed "s|/usr/bin/halvora-server|$root/usr/bin/halvora-server|" "$unit" > "$tmp/halvora-server.service"
  systemd-analyze verify --man=no "$tmp/halvora-server.service" > "$tmp/verify.log" 2>&1 || true
  [ ! -s "$tmp/verify.log" ] || { cat "$tmp/verify.log"; fail "systemd-analyze verify finds faults in the unit"; }
  # The unit's own command line with the packaged settings; only the places
  # change: the unpacked program, a scratch data folder, a free port.
  exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
  [[ $exec_start == /usr/bin/halvora-server\ * ]] || fail "unexpected ExecStart: $exec_start"
  data=$tmp/var/lib/halvora
  mkdir -p "$data"
  command=$(set -a; . "$defaults"; HALVORA_LISTEN=127.0.0.1:0
    # systemd: ${VAR} is one word, $VAR splits at spaces, like the shell
    # outside quotes; print the words one per line.
    eval "set -- ${exec_start//\/var\/lib\/halvora/$data}"
    printf '%s\n' "$@")
  mapfile -t words <<<"$command"
  words[0]=$root${words[0]}
  echo "starting: ${words[*]}"
  "${words[@]}" > "$tmp/server.log" 2>&1 &
  pids+=($!)
  port=
  for _ in $(seq 1 100); do
    port=$(sed -n 's|^Halvora service listening on http://127.0.0.1:\([0-9]*\)$|\1|p' "$tmp/server.log")
    [ -n "$port" ] && break
    kill -0 "${pids[0]}" 2>/dev/null || { cat "$tmp/server.log"; fail "the service did not start"; }
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$tmp/server.log"; fail "the service did not say where it listens"; }
  health=$(curl -sS --noproxy '*' "http://127.0.0.1:$port/api/health")
  echo "health: $health"
  [ -n "$health" ] || fail "no answer from /api/health"
  # The desktop program's origin is allowed by the packaged settings.
  allowed=$(curl -sS --noproxy '*' -o /dev/null -D - -X OPTIONS -H 'Origin: halvora://app' \
    -H 'Access-Control-Request-Method: POST' "http://127.0.0.1:$port/api/auth/login" |
    tr -d '\r' | sed -n 's/^[Aa]ccess-[Cc]ontrol-[Aa]llow-[Oo]rigin: //p')
  [ "$allowed" = "halvora://app" ] || fail "the window's origin is not allowed (got \"$allowed\")"
  [ -f "$data/halvora.db" ] || ls "$data" | grep -q . || fail "nothing was stored in the data folder"
  echo "the packaged service answers on port $port with its data in the data folder"
  ;;

desktop)
  smoke=$3
  probe=$4
  root=$tmp/root
  unpack "${desktop_deb[0]}" "$root"
  unpack "${server_deb[0]}" "$root"
  for f in usr/bin/halvora usr/lib/halvora/halvora-webkitgtk.so usr/share/applications/com.halvora.desktop.desktop \
           usr/share/metainfo/com.halvora.desktop.metainfo.xml usr/share/icons/hicolor/256x256/apps/com.halvora.desktop.png; do
    [ -e "$root/$f" ] || fail "no /$f in the package"
  done
  appstreamcli validate --no-net "$root/usr/share/metainfo/com.halvora.desktop.metainfo.xml" \
    || fail "the AppStream metadata is not valid"
  desktop-file-validate --no-hints "$root/usr/share/applications/com.halvora.desktop.desktop" \
    || fail "the .desktop entry is not valid"
  "$root/usr/bin/halvora" --version | grep -qx "halvora [0-9.]*" || fail "halvora --version"
  "$root/usr/bin/halvora" --help | grep -q -- "--service URL" || fail "halvora --help"
  # The window from the package, against the packaged service given by --service.
  "$smoke" "$root/usr/bin/halvora" "$probe" "$root/usr/share/halvora-server/ui" "$root/usr/bin/halvora-server"
  ;;

*)
  fail "unknown mode $mode"
  ;;
esac
