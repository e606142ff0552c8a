#!/usr/bin/env bash
# Where the memory goes (see memory.bench-run.ts): builds the page and the program and prints each
# process's PSS signed in and with the database open, on a shop of 10,000 products and 100,000 variants.
source "$(dirname "$0")/program-bench.sh"
run_bench scripts/bench/memory.bench-run.ts build/bench/memory.log
cat build/bench/memory.txt
