#!/usr/bin/env bash
# Bridge benchmark: a one-row select and 10,000 inserts (one by one, in one transaction, as one batch)
# through the real window's bridge, each against the same statements run directly in C++.
# Needs the built program (scripts/setup.sh). BENCH_SELECTS and BENCH_INSERTS change the counts.
set -euo pipefail
cd "$(dirname "$0")/../.."
mkdir -p build/bench
g++ -std=c++20 -O2 -o build/bench/bridge_floor scripts/bench/bridge_floor.cpp -lsqlite3
source scripts/lib/xvfb.sh
start_xvfb
trap stop_xvfb EXIT
npx vitest run --config scripts/bench/vitest.config.ts scripts/bench/bridge.bench-run.ts --reporter=verbose --silent=false
