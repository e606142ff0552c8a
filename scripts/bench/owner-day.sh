#!/usr/bin/env bash
# An owner's day inside the real program (see owner-day.bench-run.ts): builds the page and the program, puts
# the full benchmark shop (10,000 products, 100,000 variants, 100,000 orders) into a fresh configuration
# folder, signs in and prints one line per figure, route to drawn (medians). By hand, not in CI.
# BENCH_RUNS sets the runs per figure (default 5).
source "$(dirname "$0")/program-bench.sh"
run_bench scripts/bench/owner-day.bench-run.ts build/bench/owner-day.log
cat "${BENCH_FIGURES:-build/bench/owner-day.txt}"
