#!/usr/bin/env bash
# An owner's day in cloud mode against the real Directus peer: the dashboard, each report, the orders list,
# a scan and a sale, at 1,000 and 10,000 orders, with the requests each took and the growth between them.
#   bash scripts/bench/cloud-day.sh                 BENCH_ORDERS=1000,10000 BENCH_RUNS=3 by default
# By hand only (never in CI): the figures depend on the machine and what else runs on it.
set -euo pipefail
cd "$(dirname "$0")/../.."
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
npx vitest run --config scripts/bench/cloud-day.vitest.config.ts --reporter=verbose --silent=false "$@"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
