#!/usr/bin/env bash
# An owner's day in cloud mode inside the real program against the real Directus peer (see
# cloud-day.peer-bench.ts): builds the page and the program, starts the peer and a virtual display, and prints
# the dashboard, each report, the orders list, a scan and a sale at the till, route to drawn, at 1,000 and
# 10,000 orders, with the requests each waited for and the growth between them.
#   bash scripts/bench/cloud-day.sh                 BENCH_ORDERS=1000,10000 BENCH_RUNS=3 by default
#   CLOUD_DAY_DATABASE=postgres bash scripts/bench/cloud-day.sh    the peer on a throwaway PostgreSQL cluster
# By hand only (never in CI): the figures depend on the machine and what else runs on it.
source "$(dirname "$0")/program-bench.sh"
case "${CLOUD_DAY_DATABASE:-sqlite}" in
  postgres) export PELMORA_PEER_TEST_DATABASE=postgres ;;
  sqlite) unset PELMORA_PEER_TEST_DATABASE ;;
  *) echo "CLOUD_DAY_DATABASE is sqlite or postgres" >&2; exit 2 ;;
esac
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
NO_COLOR=1 npx vitest run --config scripts/bench/cloud-day.vitest.config.ts --reporter=verbose --silent=false "$@" | tee build/bench/cloud-day.log
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
