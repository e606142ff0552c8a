#!/usr/bin/env bash
# Start benchmark of the desktop host (prints figures; not a test):
#  - start to the page's first paint, against the floor: a bare WebKitGTK window showing an empty page;
#    median of RUNS alternating runs each (default 5), and the ratio host / floor (goal: at most 1.3);
#  - the host's resident memory once the page is painted (the program alone, and with WebKit's processes);
#  - the program file's size.
# Every run starts a new process with fresh, empty data folders. DROP_CACHES=1 (as root) also empties the
# system's file cache before every run, for starts from a cold disk (this slows the whole machine a while).
set -euo pipefail
cd "$(dirname "$0")/../.."
RUNS=${RUNS:-5}

cmake --build build --target pelmora bench_bare_webkit_window >/dev/null
source scripts/lib/xvfb.sh
start_xvfb
work=$(mktemp -d)
trap 'stop_xvfb; rm -rf "$work"' EXIT

cold=no
drop_caches() {
  [ "${DROP_CACHES:-0}" = 1 ] || return 0
  sync
  { echo 3 >/proc/sys/vm/drop_caches; } 2>/dev/null && cold=yes || true
}

rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }
# The program and every process below it (WebKit's web and network processes).
tree_rss_kb() {
  local total; total=$(rss_kb "$1")
  for child in $(cat /proc/"$1"/task/*/children 2>/dev/null); do total=$((total + $(tree_rss_kb "$child"))); done
  echo "$total"
}

# measure <program>: prints "<µs to first paint> <program RSS kB> <RSS with children kB>"
measure() {
  local out="$work/out" home="$work/home-$RANDOM"
  mkdir -p "$home"
  : >"$out"
  drop_caches
  local start; start=$(date +%s%6N)
  XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_CACHE_HOME="$home/cache" \
    PELMORA_REPORT_FIRST_PAINT=1 "$1" >"$out" 2>"$work/errors" &
  local pid=$!
  for _ in $(seq 1200); do grep -q '^first-paint ' "$out" && break; sleep 0.05; done
  local painted; painted=$(awk '/^first-paint / { print $2 }' "$out")
  if [ -z "$painted" ]; then
    echo "no first paint from $1:" >&2
    cat "$work/errors" >&2
    kill "$pid" 2>/dev/null
    exit 1
  fi
  sleep 1  # let the start settle before reading memory
  echo "$((painted - start)) $(rss_kb "$pid") $(tree_rss_kb "$pid")"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

host_times=() floor_times=() host_rss=() host_tree=() floor_rss=()
measure ./build/pelmora >/dev/null  # warm-up of the toolkit's own files when caches cannot be dropped
for _ in $(seq "$RUNS"); do
  read -r t rss tree < <(measure ./build/pelmora)
  host_times+=("$t") host_rss+=("$rss") host_tree+=("$tree")
  read -r t rss _ < <(measure ./build/bench_bare_webkit_window)
  floor_times+=("$t") floor_rss+=("$rss")
done

host_ms=$(printf '%s\n' "${host_times[@]}" | median | awk '{ printf "%.1f", $1 / 1000 }')
floor_ms=$(printf '%s\n' "${floor_times[@]}" | median | awk '{ printf "%.1f", $1 / 1000 }')
size=$(stat -c %s build/pelmora)
stripped=$(strip -o "$work/pelmora-stripped" build/pelmora && stat -c %s "$work/pelmora-stripped")

echo "host start benchmark ($RUNS runs each, file cache emptied before each run: $cold)"
echo "  first paint, host:              $host_ms ms (median)"
echo "  first paint, bare WebKitGTK:    $floor_ms ms (median)"
echo "  ratio host / floor:             $(awk -v h="$host_ms" -v f="$floor_ms" 'BEGIN { printf "%.2f", h / f }') (goal: at most 1.3)"
echo "  resident memory, host process:  $(printf '%s\n' "${host_rss[@]}" | median | awk '{ printf "%.1f", $1 / 1024 }') MiB"
echo "  resident memory, bare window:   $(printf '%s\n' "${floor_rss[@]}" | median | awk '{ printf "%.1f", $1 / 1024 }') MiB"
echo "  resident memory, with WebKit:   $(printf '%s\n' "${host_tree[@]}" | median | awk '{ printf "%.1f", $1 / 1024 }') MiB"
echo "  program file build/pelmora:     $(awk -v s="$size" 'BEGIN { printf "%.1f", s / 1048576 }') MiB ($(awk -v s="$stripped" 'BEGIN { printf "%.1f", s / 1048576 }') MiB stripped)"
