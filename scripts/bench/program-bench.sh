# Shared steps of the in-program benchmarks (sourced): builds the page and the program and starts the
# virtual display; run_bench runs one bench file into its log, printing the log only when it fails.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/../.."
npm run build >/dev/null
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
nice cmake --build build -j4 --target pelmora >/dev/null
mkdir -p build/bench
source scripts/lib/xvfb.sh
start_xvfb
trap stop_xvfb EXIT

# run_bench <bench file> <log>
run_bench() {
  NO_COLOR=1 npx vitest run --config scripts/bench/vitest.config.ts "$1" --silent=false >"$2" 2>&1 || { cat "$2"; exit 1; }
}
