#!/usr/bin/env bash
# The till's figures inside the real program (see pos.bench-run.ts): builds the page and the program,
# puts a shop of 10,000 products, 100,000 variants and 100,000 stock records into a fresh configuration
# folder, signs in and prints one line per figure. BENCH_RUNS sets the runs per figure (default 9).
source "$(dirname "$0")/program-bench.sh"
run_bench scripts/bench/pos.bench-run.ts build/bench/pos.log
cat build/bench/pos.txt
