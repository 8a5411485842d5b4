#!/usr/bin/env bash
# The device host at rest: resident memory, and wake-ups while idle with
# nothing held (context switches over SECONDS, default 10; the goal is none).
# Runs the host on a private data folder and an empty input folder, so it
# serves the bus and watches for mice like a host whose mouse is unplugged.
# Usage: bench/mousehost_idle.sh [BUILD_DIR] [SECONDS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
build=${1:-$Q5_BUILD}
seconds=${2:-10}
q5_private_folders
input=$(mktemp -d)
# A data folder as the configuration program's first run leaves it.
data="$XDG_CONFIG_HOME/Q5/Gaming Mouse"
mkdir -p "$data/Profiles"
printf '[PROILE_COUNT]\n1=1\n[PROILE_LIST]\n1=Default\n[CURRENT_PROFILE]\n1=Default\n' >"$data/profile_manage.ini"
"$build/bin/q5-mousehost" --input "$input" 2>/dev/null &
host=$!
trap 'kill $host 2>/dev/null || true; wait $host 2>/dev/null || true; rm -rf "$input" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"' EXIT
for _ in $(seq 50); do "$build/bin/q5ctl" find VELKOR_R7_GamingMouseHid && break; sleep 0.1; done
sleep 1 # past the start
switches() { awk '/ctxt_switches/ { n += $2 } END { print n }' /proc/$host/task/*/status; }
before=$(switches)
sleep "$seconds"
after=$(switches)
rss=$(awk '/VmRSS/ { print $2 }' /proc/$host/status)
echo "resident memory: $((rss / 1024)).$(((rss % 1024) * 10 / 1024)) MB"
echo "context switches while idle for ${seconds} s: $((after - before))"
