#!/usr/bin/env bash
# Crash acceptance of sales (by hand, never in CI): makes sales in the real program and kills it with
# kill -9 at random moments, N times (default 100), restarting it each time on the same folders.
#   sqlite: the SQLite engine; after each kill the database is checked.
#   cloud:  the cloud engine while the fake service is down; after each restart the service comes back,
#           the queue is replayed and the service is checked (each acknowledged sale exactly once).
#   bash scripts/crash/sales.sh [N] [sqlite|cloud|both]      (default: 100 both)
# Prints after every kill and at the end of each mode:
#   kills K, acknowledged A, lost L, partial P, stock mismatches S
set -euo pipefail
cd "$(dirname "$0")/../.."
npm run build >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
nice cmake --build build -j4 --target pelmora >/dev/null
source scripts/lib/xvfb.sh
start_xvfb
trap stop_xvfb EXIT
mode="${2:-both}"
runs=()
[ "$mode" != cloud ] && runs+=(scripts/crash/sales.crash-run.ts)
[ "$mode" != sqlite ] && runs+=(scripts/crash/sales-cloud.crash-run.ts)
for run in "${runs[@]}"; do
  CRASH_KILLS="${1:-100}" NO_COLOR=1 npx vitest run --config scripts/crash/vitest.config.ts "$run" --silent=false 2>&1 |
    grep --line-buffered -E '^(kill |kills |cloud: |  refused)|Error|FAIL' || true
done
