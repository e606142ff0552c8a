#!/usr/bin/env bash
# Crash acceptance of sales (by hand, never in CI): makes sales in the real program (SQLite engine) and
# kills it with kill -9 at random moments, N times (default 100), restarting it each time on the same
# database. Prints, after every kill and at the end:
#   kills K, acknowledged A, lost L, partial P, stock mismatches S
set -euo pipefail
cd "$(dirname "$0")/../.."
npm run build >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
nice cmake --build build -j4 --target pelmora >/dev/null
source scripts/lib/xvfb.sh
start_xvfb
trap stop_xvfb EXIT
CRASH_KILLS="${1:-100}" NO_COLOR=1 npx vitest run --config scripts/crash/vitest.config.ts scripts/crash/sales.crash-run.ts --silent=false 2>&1 |
  grep -E '^(kill |kills |  refused)|Error|FAIL' || true
