#!/usr/bin/env bash
# Starts the program on folders that outlive it (PELMORA_CRASH_HOME), so a run killed with -9 restarts on
# the same database and web storage; the driver's own fresh folders are left aside.
set -euo pipefail
export XDG_CONFIG_HOME="$PELMORA_CRASH_HOME/config" XDG_DATA_HOME="$PELMORA_CRASH_HOME/data" XDG_CACHE_HOME="$PELMORA_CRASH_HOME/cache"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME"
exec "$(dirname "$(readlink -f "$0")")/../../build/pelmora" "$@"
