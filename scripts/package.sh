#!/usr/bin/env bash
# Builds the Debian packages halvora and halvora-server into build/packages
# (run as root on Debian 12; installs what the build needs first).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
rm -f build/packages/*.deb
(cd build && cpack -G DEB >/dev/null)
echo "Packages:"
ls -1 "$PWD"/build/packages/*.deb
echo "Install them with: apt install ./build/packages/halvora_*.deb ./build/packages/halvora-server_*.deb"
