#!/usr/bin/env bash
# Measures the program's start on a private Xvfb with the device-host stand-in
# running: median time from start to the mapped main window, and resident
# memory then. Usage: bench/startup.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-$(dirname "$0")/../build}
runs=${2:-15}
bin="$build/bin"
export XDG_CONFIG_HOME=$(mktemp -d)
export XDG_RUNTIME_DIR=$(mktemp -d)
chmod 700 "$XDG_RUNTIME_DIR"
pids=()
cleanup() {
    # The program starts the tray stand-in when it closes; end it by its title.
    "$bin/q5ctl" post Velkor_r7_GamingMouseTrayIcon 16 2>/dev/null || true
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
}
trap cleanup EXIT
exec 3< <(Xvfb -displayfd 4 -screen 0 1280x800x24 -nolisten tcp 4>&1 2>/dev/null)
pids+=("$!")
read -r -t 20 display_number <&3
export DISPLAY=":$display_number"
export QT_QPA_PLATFORM=xcb
"$bin/devicehost" 2>/dev/null &
pids+=("$!")
# The first start makes the data folder; measure the starts after it.
"$build/bench/startup_probe" "$bin/q5-gaming-config" Q5_Gaming_Config 1 >/dev/null
"$build/bench/startup_probe" "$bin/q5-gaming-config" Q5_Gaming_Config "$runs"
