#!/usr/bin/env bash
# Printing benchmark: press to PDF through the real host (a 60-line invoice, 240 sheet labels, 500 thermal
# labels) and the label screen with 50,000 variants in Chromium. Needs the built program (scripts/setup.sh)
# and pdfinfo. Arguments go to vitest (-t "label screen" runs one part). BENCH_PRINT_RUNS and BENCH_LABEL_VARIANTS change the counts (small sizes for a quick run).
set -euo pipefail
cd "$(dirname "$0")/../.."
source scripts/lib/xvfb.sh
start_xvfb
trap stop_xvfb EXIT
npx vitest run --config scripts/bench/vitest.config.ts scripts/bench/printing.bench-run.ts --reporter=verbose --silent=false "$@"
