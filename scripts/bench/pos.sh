#!/usr/bin/env bash
# The till's figures inside the real program (see pos.bench-run.ts): builds the page and the program,
# puts a shop of 10,000 products, 100,000 variants and 100,000 stock records into a fresh configuration
# folder, signs in and prints one line per figure. BENCH_RUNS sets the runs per figure (default 9).
set -euo pipefail
cd "$(dirname "$0")/../.."
npm run build >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
nice cmake --build build -j4 --target pelmora >/dev/null
mkdir -p build/bench
source scripts/lib/xvfb.sh
start_xvfb
trap stop_xvfb EXIT
NO_COLOR=1 npx vitest run --config scripts/bench/vitest.config.ts scripts/bench/pos.bench-run.ts --silent=false >build/bench/pos.log 2>&1 ||
  { cat build/bench/pos.log; exit 1; }
cat build/bench/pos.txt
