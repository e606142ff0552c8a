#!/usr/bin/env bash
# Crash acceptance of the money actions (by hand, never in CI): the real program sells, settles, cancels,
# deletes orders, receives purchases, sends and receives transfers, completes production, takes customer
# payments, books damaged units, pays expenses and closes shifts, and is killed with kill -9 at random
# moments (also while it starts), N times (default 100), restarting each time on the same folders. After
# every kill what is held is compared with what every action asked for (scripts/crash/check-actions.ts):
# nothing lost, doubled or partial, stock equal to its movements, balances equal to their entries.
#   sqlite: the SQLite engine; the database is checked after each kill. One kill in eight falls while it
#           restores its own backup: the shop must then be wholly the one before or wholly the backup's.
#   cloud:  two programs of one shop at once against the real cloud service (the Directus peer, started
#           here on its own data folder under .peer-hand/ and a free port), each behind a proxy that cuts
#           connections at random moments: killed while they act online over cut connections, while they
#           act with the service away, and while they replay; the service is checked after each whole
#           replay, account balances and each sale line's frozen unit cost included.
#   bash scripts/crash/actions.sh [N] [sqlite|cloud|both]      (default: 100 both)
# Prints after every check, and one line per mode at the end:
#   kills K, acknowledged A, lost L, partial P, wrong W, stock mismatches S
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
[ "$mode" != cloud ] && runs+=(scripts/crash/actions.crash-run.ts)
[ "$mode" != sqlite ] && runs+=(scripts/crash/actions-cloud.crash-run.ts)
status=0
for run in "${runs[@]}"; do
  CRASH_KILLS="${1:-100}" NO_COLOR=1 npx vitest run --config scripts/crash/vitest.config.ts "$run" --silent=false 2>&1 |
    grep --line-buffered -E '^(kill |sqlite: |cloud: |  refused|  new after|  the driver)|Error|FAIL' || status=1
done
exit $status
