#!/usr/bin/env bash
# Set-up, then start the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display is available: run the program in a browser instead with 'npx vite preview --host 127.0.0.1 --port 4173' and open http://127.0.0.1:4173/"
  exit 1
fi
exec ./build/pelmora "$@"
