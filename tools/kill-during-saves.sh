#!/usr/bin/env bash
# Kills a saving process with SIGKILL again and again, then checks that no
# record was torn or lost and that the next load leaves no temporary behind.
#   tools/kill-during-saves.sh [KILLS] [BUILD_DIR]
# A record folder of 20 codes is saved over and over by a separate writer
# process; each round kills it after a random 0-49 ms.
set -euo pipefail
kills=${1:-500}
build=${2:-build}
writer="$build/bin/library_writer_helper"
cli="$build/bin/velmora-cli"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
codes="$root/sync/Codes"
mkdir -p "$codes"
export XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" XDG_RUNTIME_DIR="$root/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export VELMORA_SYNC_DIR="$root/sync"

ids=()
for i in $(seq 0 19); do
  id=$(printf '7E57C0DE-0000-4000-8000-%012X' "$i")
  ids+=("$id")
  "$writer" "$codes" "$id" "first" 1 8 # one whole save of each before any kill
done

for round in $(seq 1 "$kills"); do
  id=${ids[$((RANDOM % 20))]}
  "$writer" "$codes" "$id" "round$round" 0 $((1 + RANDOM % 64)) &
  pid=$!
  sleep "0.0$((RANDOM % 5))$((RANDOM % 10))"
  kill -9 "$pid"
  wait "$pid" 2>/dev/null || true
done

temporaries_before=$(find "$codes" -name '.*.tmp' | wc -l)
listing=$("$cli" library list 2>"$root/stderr")
listed=$(printf '%s\n' "$listing" | grep -c . || true)
unreadable=$(grep -c . "$root/stderr" || true)
temporaries_after=$(find "$codes" -name '.*.tmp' | wc -l)
locks=$(find "$XDG_RUNTIME_DIR" -name '*.lock' | wc -l)
echo "kills: $kills"
echo "records listed: $listed of 20; unreadable files: $unreadable"
echo "temporaries left by the kills: $temporaries_before; after the next load: $temporaries_after"
echo "lock files: $locks"
cat "$root/stderr"
[ "$listed" -eq 20 ] && [ "$unreadable" -eq 0 ] && [ "$temporaries_after" -eq 0 ]
