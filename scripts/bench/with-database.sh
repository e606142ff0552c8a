#!/usr/bin/env bash
# Starts the program on a prepared database: copies PELMORA_BENCH_DB into the fresh configuration folder
# (once), then runs build/pelmora (or PELMORA_BENCH_BINARY, e.g. a copy of an earlier build to compare
# with) with the driver's arguments.
set -euo pipefail
folder="$XDG_CONFIG_HOME/com.pelmora.app"
mkdir -p "$folder"
[ -f "$folder/pelmora.db" ] || cp "$PELMORA_BENCH_DB" "$folder/pelmora.db"
exec "${PELMORA_BENCH_BINARY:-$(dirname "$(readlink -f "$0")")/../../build/pelmora}" "$@"
