#!/usr/bin/env bash
# Measures the program's start on a private Xvfb with the device-host stand-in
# running: median time from start to the mapped main window, resident memory
# and minor page faults then; and, in the same runs on the same server, the
# same figures of a bare frameless Qt window of the main window's size, with
# the ratio of the two medians. Usage: bench/startup.sh [BUILD_DIR] [RUNS]
# (a Release build for figures worth reporting).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
build=${1:-$Q5_ROOT/build}
runs=${2:-15}
bin="$build/bin"
q5_private_session "$bin"
export QT_QPA_PLATFORM=xcb
"$bin/devicehost" 2>/dev/null &
Q5_PIDS+=("$!")
# The probe's first, uncounted start makes the data folder.
"$build/bench/startup_probe" "$runs" "$bin/q5-gaming-config" Q5_Gaming_Config \
    "$build/bench/bare_window" q5_bare_window
