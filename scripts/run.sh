#!/usr/bin/env bash
# Set-up, then start the program. The program has no entry without a cloud account: unless a cloud address
# is given (VITE_PELMORA_CLOUD_URL or VITE_PELMORA_GATEWAY_URL), the local cloud peer (cloud-peer/) is
# started on 127.0.0.1:${PELMORA_PEER_PORT:-8055} and the page is built to use it; a new user registers there.
set -euo pipefail
cd "$(dirname "$0")/.."

own_peer=false
if [ -z "${VITE_PELMORA_CLOUD_URL:-}" ] && [ -z "${VITE_PELMORA_GATEWAY_URL:-}" ]; then
  export VITE_PELMORA_CLOUD_URL="http://127.0.0.1:${PELMORA_PEER_PORT:-8055}"
  export VITE_PELMORA_USER_ROLE_ID="$(cat cloud-peer/member-role-id)"
  export VITE_PELMORA_FEEDBACK_URL="$VITE_PELMORA_CLOUD_URL/items/feedbacks"
  own_peer=true
fi

# Only what the window needs; the host's test program is built by scripts/test.sh.
bash scripts/setup.sh --program-only

if $own_peer; then
  if ! node cloud-peer/peer.mjs status >/dev/null 2>&1; then
    echo "run: starting the local cloud peer (the first start prepares its database, a few minutes)"
    node cloud-peer/peer.mjs start
    started_peer=true
  fi
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is available: run the program in a browser instead with 'npx vite preview --host 127.0.0.1 --port 4173' and open http://127.0.0.1:4173/"
  $own_peer && echo "The local cloud peer keeps running at $VITE_PELMORA_CLOUD_URL; stop it with 'node cloud-peer/peer.mjs stop'."
  exit 1
fi

if [ "${started_peer:-false}" = true ]; then
  # The peer this run started stops with the program.
  trap 'node cloud-peer/peer.mjs stop' EXIT
  ./build/pelmora "$@"
else
  exec ./build/pelmora "$@"
fi
