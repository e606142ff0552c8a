#!/usr/bin/env bash
# The figures of what ships, inside the real program: builds the page and the program, puts a shop of
# 10,000 products, 100,000 variants and 100,000 orders into a fresh configuration folder, signs in and
# prints one line per figure (medians). BENCH_RUNS sets the runs per catalog figure (default 15).
# Then the sale figures, on shops of 1,000 and 100,000 sales. BENCH_PART=catalog or sales runs one part.
source "$(dirname "$0")/program-bench.sh"
g++ -std=c++20 -O2 -o build/bench/sale_floor scripts/bench/sale_floor.cpp -lsqlite3
rm -f build/bench/in-program.txt
part="${BENCH_PART:-all}"
if [ "$part" != sales ]; then
  run_bench scripts/bench/in-program.bench-run.ts build/bench/in-program.log
  sed -n '/^(database opened/p; /^(keystrokes/p; /^(profile/,/)$/p' build/bench/in-program.log
fi
if [ "$part" != catalog ]; then
  run_bench scripts/bench/in-program-sales.bench-run.ts build/bench/in-program-sales.log
fi
cat build/bench/in-program.txt
