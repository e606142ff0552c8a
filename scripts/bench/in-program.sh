#!/usr/bin/env bash
# The figures of what ships, inside the real program: builds the page and the program, puts a shop of
# 10,000 products, 100,000 variants and 100,000 orders into a fresh configuration folder, signs in and
# prints one line per figure (medians). BENCH_RUNS sets the runs per catalog figure (default 15).
# Then the sale figures, on shops of 1,000 and 100,000 sales. BENCH_PART=catalog or sales runs one part.
set -euo pipefail
cd "$(dirname "$0")/../.."
npm run build >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
nice cmake --build build -j4 --target pelmora >/dev/null
mkdir -p build/bench
g++ -std=c++20 -O2 -o build/bench/sale_floor scripts/bench/sale_floor.cpp -lsqlite3
source scripts/lib/xvfb.sh
start_xvfb
trap stop_xvfb EXIT
rm -f build/bench/in-program.txt
part="${BENCH_PART:-all}"
if [ "$part" != sales ]; then
  NO_COLOR=1 npx vitest run --config scripts/bench/vitest.config.ts scripts/bench/in-program.bench-run.ts --silent=false >build/bench/in-program.log 2>&1 ||
    { cat build/bench/in-program.log; exit 1; }
  sed -n '/^(database opened/p; /^(keystrokes/p; /^(profile/,/)$/p' build/bench/in-program.log
fi
if [ "$part" != catalog ]; then
  NO_COLOR=1 npx vitest run --config scripts/bench/vitest.config.ts scripts/bench/in-program-sales.bench-run.ts --silent=false >build/bench/in-program-sales.log 2>&1 ||
    { cat build/bench/in-program-sales.log; exit 1; }
fi
cat build/bench/in-program.txt
