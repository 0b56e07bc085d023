#!/usr/bin/env bash
# Runs a command and prints its resident memory every INTERVAL seconds, then at exit:
#   tools/rss_curve.sh 5 ./build/wildkin --headless --scene Sandbox --seconds 150000 --input /tmp/random.txt
set -euo pipefail
interval=$1
shift
"$@" >/dev/null 2>&1 &
pid=$!
start=$(date +%s)
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  [ -n "$rss" ] && echo "$(($(date +%s) - start)) s  $((rss / 1024)) MB"
  sleep "$interval"
done
wait "$pid"
