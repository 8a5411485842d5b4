#!/usr/bin/env bash
# Measures the program's start on a private Xvfb with the device-host stand-in
# running: median time from start to the mapped main window, and resident
# memory then. Usage: bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
build=${1:-$Q5_ROOT/build}
runs=${2:-15}
bin="$build/bin"
q5_private_folders
pids=()
cleanup() {
    # The program starts the tray stand-in when it closes; end it by its title.
    "$bin/q5ctl" post Velkor_r7_GamingMouseTrayIcon 16 2>/dev/null || true
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT
q5_start_xvfb
pids+=("$Q5_XVFB_PID")
export QT_QPA_PLATFORM=xcb
"$bin/devicehost" 2>/dev/null &
pids+=("$!")
# The first start makes the data folder; measure the starts after it.
"$build/bench/startup_probe" "$bin/q5-gaming-config" Q5_Gaming_Config 1 >/dev/null
"$build/bench/startup_probe" "$bin/q5-gaming-config" Q5_Gaming_Config "$runs"
