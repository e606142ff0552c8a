#!/usr/bin/env bash
# Set-up, then every test: the host's GoogleTest suite, the page's type check, unit tests (with the fake
# cloud service), the cloud engine against the local Directus peer, browser and desktop tests. Every suite runs; the script fails when any of them failed.
set -uo pipefail
cd "$(dirname "$0")/.."

# Set-up and tests run under a fresh, empty home folder, so that they depend on no user-level configuration
# (npm's settings and cache, caches of the toolkits, WebKit's data).
fresh_home=$(mktemp -d)
trap 'rm -rf "$fresh_home"' EXIT
if [ -z "${XAUTHORITY:-}" ] && [ -f "$HOME/.Xauthority" ]; then export XAUTHORITY="$HOME/.Xauthority"; fi
export HOME="$fresh_home" XDG_CONFIG_HOME="$fresh_home/.config" XDG_DATA_HOME="$fresh_home/.local/share" \
  XDG_CACHE_HOME="$fresh_home/.cache" XDG_STATE_HOME="$fresh_home/.local/state"

bash scripts/setup.sh || exit 1

source scripts/lib/xvfb.sh
start_xvfb || exit 1
trap 'stop_xvfb; rm -rf "$fresh_home"' EXIT

failed=()
run_suite() {
  local name=$1; shift
  echo "=== $name"
  if "$@"; then echo "=== $name: ok"; else echo "=== $name: FAILED"; failed+=("$name"); fi
}

run_suite host-unit ctest --test-dir build --output-on-failure -j"$(nproc)"
run_suite page-typecheck npm run --silent typecheck
# Vitest keeps one core for itself, which on two cores leaves one worker; the unit files wait on enough
# (timers, files, the fake service) that a second worker pays there.
unit_workers=$(( $(nproc) > 2 ? $(nproc) - 1 : 2 ))
run_suite page-unit npx vitest run --project unit --maxWorkers="$unit_workers"
# Starts the peer on a free loopback port from a fresh copy of its bootstrapped database, then stops it.
run_suite cloud-peer npx vitest run --project peer
# The same files once more with the peer on a throwaway PostgreSQL cluster (made and removed by the suite's
# set-up), with the two-instance tests, which need it. Left to the SQLite pass: the desktop walk, and the
# files whose outcome is the service's access rules and public pages rather than its database (members,
# access between shops, the organization switcher, the public catalog, the health watch), to keep CI
# within its time on two cores.
run_suite cloud-peer-postgres env PELMORA_PEER_TEST_DATABASE=postgres npx vitest run --project peer --exclude 'tests/desktop/**' \
  --exclude 'page/account/access.peer.test.ts' --exclude 'page/account/members.peer.test.ts' --exclude 'page/account/organizations.peer.test.ts' \
  --exclude 'page/storefront/publicCatalog.peer.test.ts' --exclude 'page/store/cloud/healthWatch.peer.test.ts'
run_suite page-browser npx vitest run --project browser --passWithNoTests
run_suite desktop npx vitest run --project desktop --passWithNoTests

if [ ${#failed[@]} -gt 0 ]; then
  echo "failed suites: ${failed[*]}"
  exit 1
fi
echo "all suites passed"
