#!/usr/bin/env bash
# What the list screens cost in memory (see screens-memory.bench-run.ts): builds the page and the program and
# prints each process's PSS after each screen is opened, on a shop of 10,000 products and 100,000 variants.
source "$(dirname "$0")/program-bench.sh"
run_bench scripts/bench/screens-memory.bench-run.ts build/bench/screens-memory.log
cat build/bench/screens-memory.txt
