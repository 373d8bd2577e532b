#!/usr/bin/env bash
# Sets up, builds and runs Halvora.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
bash scripts/build.sh
echo
echo "Example: 40 m for 20 min on air, GF 30/70"
./build/bin/halvora-plan --depth 40 --time 20 --gas 21/0 || true
