#!/usr/bin/env bash
# Exports and prints a plan inside the real desktop window under Xvfb: sign-in,
# a 40 m / 20 min dive on a twin set of air, then the Share / Export dialog.
# The PDF must land in the user's download folder (XDG) under the dive's name,
# the page must be told where, and Print must open the system print dialog.
#   export_smoke_test.sh <halvora executable> <smoke probe module> <interface dist folder> <halvora-server>
set -euo pipefail
source "$(dirname "$0")/window_session.sh" "$@"

email=window-export@example.com
password=window-pass-2025
create_account "$email" "$password"

# The user's download folder, as the desktop names it (xdg-user-dirs).
echo 'XDG_DOWNLOAD_DIR="$HOME/Fetched"' > "$XDG_CONFIG_HOME/user-dirs.dirs"
downloads=$HOME/Fetched
mkdir -p "$downloads"
# A file of the same name is already there: the new one must not replace it.
echo keep > "$downloads/Blue-Hole-40m.pdf"

# Print opens the system print dialog: a window of its own titled "Print".
print_dialog_check='
for _ in $(seq 1 100); do
  xwininfo -root -tree | grep -q "\"Print\"" && { echo printed > "$out/print-dialog"; exit 0; }
  sleep 0.1
done
echo "no print dialog appeared"; exit 1'

run_window "$page_helpers $(sign_in_steps "$email" "$password")
  (await until(() => [...nav.querySelectorAll('a')].find((a) => a.textContent.trim() === 'Dive Planner'), 'planner link')).click();
  fill(await until(() => field('Maximum Depth'), 'depth field'), '40');
  fill(field('Bottom Time'), '20');
  (await until(() => button('Add Bottom Gas'), 'bottom gas card')).click();
  const dialog = await until(() => document.querySelector('[role=dialog]'), 'tank dialog');
  dialog.querySelector('button[aria-label=\"+\"]').click();
  const volume = field('Volume', dialog);
  volume.focus();
  fill(volume, '15');
  volume.blur();
  button('Add', dialog).click();
  await until(() => [...document.querySelectorAll('#root td')].some((td) => td.textContent.trim().startsWith('Stop @')), 'run-time table');
  const share = await until(() => [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Share / Export' && !b.disabled), 'share button');
  share.click();
  const exportDialog = await until(() => document.querySelector('[role=dialog]'), 'export dialog');
  (await until(() => exportDialog.querySelector('[role=tab][aria-label=\"Export PDF\"]'), 'pdf tab')).click();
  fill(await until(() => field('Dive Name (optional)', exportDialog), 'dive name'), 'Blue Hole 40m');
  const saved = new Promise((resolve) => window.addEventListener('halvora-download', (event) => resolve(event.detail), { once: true }));
  const action = (text, root) => [...root.querySelectorAll('button:not([role=tab])')].find((b) => b.textContent.trim() === text);
  (await until(() => action('Export PDF', exportDialog), 'export button')).click();
  const download = await Promise.race([saved, sleep(60000).then(() => 'no download reported')]);
  const notice = await until(() => [...document.querySelectorAll('[data-sonner-toast]')].map((n) => n.textContent).find((t) => t.includes('Saved to')), 'notification');
  share.click();
  const printDialog = await until(() => document.querySelector('[role=dialog]'), 'print dialog');
  (await until(() => printDialog.querySelector('[role=tab][aria-label=\"Print\"]'), 'print tab')).click();
  (await until(() => action('Print', printDialog), 'print button')).click();
  return JSON.stringify({ download, notice });" "$print_dialog_check"

expected="smoke: script={\"download\":{\"ok\":true,\"path\":\"$downloads/Blue-Hole-40m (1).pdf\"},\"notice\":\"Saved to $downloads/Blue-Hole-40m (1).pdf\"}"
[ "$actual" = "$expected" ] || fail "$actual"
[ "$(cat "$downloads/Blue-Hole-40m.pdf")" = keep ] || fail "the earlier file was replaced"
[ "$(head -c 5 "$downloads/Blue-Hole-40m (1).pdf")" = "%PDF-" ] || fail "the download is not a PDF"
[ -f "$tmp/print-dialog" ] || fail "Print did not open the system print dialog"
echo "exported: $actual; print dialog shown"
