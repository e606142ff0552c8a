#!/usr/bin/env bash
# Installs every dependency (Debian packages, npm packages from the lock file) and builds the page and the
# host. Safe to run again: installed packages are skipped and the builds are incremental.
# With --program-only the host's own program is built but not its test program (scripts/test.sh builds both).
set -euo pipefail
cd "$(dirname "$0")/.."

build_targets=()
for arg in "$@"; do
  case "$arg" in
    --program-only) build_targets=(--target pelmora) ;;
    *) echo "setup: unknown option $arg" >&2; exit 2 ;;
  esac
done

DEBIAN_PACKAGES=(
  build-essential cmake pkg-config git ca-certificates curl
  libgtk-3-dev libwebkit2gtk-4.1-dev webkit2gtk-driver xvfb xauth
  libsqlite3-dev libsodium-dev libcurl4-openssl-dev libbrotli-dev nlohmann-json3-dev
  libgtest-dev googletest openssl minisign
  chromium poppler-utils
  postgresql redis-server
)
# Node.js 20 or newer comes with the machine; Debian's own is only installed where none is.
command -v node >/dev/null 2>&1 || DEBIAN_PACKAGES+=(nodejs npm)

missing=()
for pkg in "${DEBIAN_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Native modules are built against the installed Node's own headers: node-gyp is pointed at them here, so
# that neither a user-level npm configuration nor a download of the headers is needed.
node_prefix=$(dirname "$(dirname "$(readlink -f "$(command -v node)")")")
if [ -f "$node_prefix/include/node/node.h" ]; then
  export npm_config_nodedir="$node_prefix"
else
  echo "setup: no Node headers under $node_prefix/include/node; node-gyp will try to download them" >&2
fi

# The local cloud peer (cloud-peer/) keeps its own packages. Of their install scripts only those of the native
# modules Directus loads are run, compiled here from source (their prebuilt downloads are out of reach):
# with every core (node-gyp builds with one by default), and sqlite3 against the system's SQLite rather than
# its own copy, which is the longest compile of all. It runs beside the page's install and the builds below,
# its output kept in build/setup-peer.log. The stamp is written last, so an interrupted install is done again.
install_peer() {
  (cd cloud-peer && npm ci --ignore-scripts --no-audit --no-fund &&
    JOBS=max npm_config_sqlite=/usr npm rebuild --build-from-source sqlite3 argon2 isolated-vm) && touch "$peer_stamp"
}
peer_stamp=cloud-peer/node_modules/.pelmora-installed
peer_pid=""
mkdir -p build
if [ ! -f "$peer_stamp" ] || [ cloud-peer/package-lock.json -nt "$peer_stamp" ]; then
  echo "setup: installing the cloud peer's npm packages beside the rest (the first time compiles its native modules)"
  install_peer >build/setup-peer.log 2>&1 &
  peer_pid=$!
fi

# Node 20 with npm 11 is what the lock file was made with; Debian's npm is older but reads it.
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  echo "setup: installing npm packages"
  npm ci --no-audit --no-fund
fi

echo "setup: building the page"
npm run --silent build

echo "setup: building the host"
cmake_flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
[ "${CI:-}" = "true" ] && cmake_flags+=(-DPELMORA_WERROR=ON)
cmake -S . -B build "${cmake_flags[@]}" >/dev/null
cmake --build build -j"$(nproc)" "${build_targets[@]}"

if [ -n "$peer_pid" ]; then
  if wait "$peer_pid"; then
    echo "setup: the cloud peer's packages are installed"
  else
    cat build/setup-peer.log >&2
    echo "setup: installing the cloud peer's packages failed" >&2
    exit 1
  fi
fi
echo "setup: the program is at build/pelmora"
