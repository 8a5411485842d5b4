#!/usr/bin/env bash
# The profile following the program in front, on a private Xvfb with the tray
# program: the time from the active-window change to the device host's request
# beyond the 300 ms debounce (follow_probe plays the host and both programs),
# then the tray program's CPU time over IDLE seconds without a focus change
# (the goal is 0 clock ticks), and for each Wayland source the time from a
# focus change to its report (follow_sources). Usage: bench/follow.sh [BUILD_DIR] [ROUNDS] [IDLE]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
build=$(cd "${1:-$Q5_ROOT/build}" && pwd)
rounds=${2:-20}
idle=${3:-60}
bin="$build/bin"
q5_private_session "$bin"

data="$XDG_CONFIG_HOME/Q5/Gaming Mouse"
mkdir -p "$data/Profiles"
printf '[PROILE_COUNT]\n1=2\n[PROILE_LIST]\n1=Default\n2=Arena\n[CURRENT_PROFILE]\n1=Default\n' \
    >"$data/profile_manage.ini"
"$bin/q5ctl" profile link Arena "$build/bench/follow_probe"

QT_QPA_PLATFORM=xcb "$bin/trayicon" 2>/dev/null &
tray=$!
Q5_PIDS+=("$tray")
for _ in $(seq 100); do "$bin/q5ctl" find Velkor_r7_GamingMouseTrayIcon && break; sleep 0.05; done

echo "== from the active-window change to the host's request ($rounds rounds of two switches)"
"$build/bench/follow_probe" "$rounds" 300

echo "== the tray program's CPU time over ${idle} s without a focus change"
ticks() { awk '{print $14 + $15}' "/proc/$tray/stat"; }
before=$(ticks)
sleep "$idle"
after=$(ticks)
echo "clock ticks: $((after - before)) (user + system, $(getconf CLK_TCK) per second)"

# The rest of the way is the same for every desktop; only the source differs.
echo "== the Wayland sources: a focus change to the source's report"
"$build/bench/follow_sources" "$rounds"
