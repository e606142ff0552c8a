#!/usr/bin/env bash
# Where the memory goes (see memory.bench-run.ts): builds the page and the program and prints each
# process's PSS signed in and with the database open, on a shop of 10,000 products and 100,000 variants.
set -euo pipefail
cd "$(dirname "$0")/../.."
npm run build >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
nice cmake --build build -j4 --target pelmora >/dev/null
mkdir -p build/bench
source scripts/lib/xvfb.sh
start_xvfb
trap stop_xvfb EXIT
NO_COLOR=1 npx vitest run --config scripts/bench/vitest.config.ts scripts/bench/memory.bench-run.ts --silent=false >build/bench/memory.log 2>&1 ||
  { cat build/bench/memory.log; exit 1; }
cat build/bench/memory.txt
