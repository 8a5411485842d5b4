#!/usr/bin/env bash
# Installs what is missing, builds, starts a device host unless one runs (the
# real one when it can reach the mice, else the stand-in), and starts the program. Without a display it runs the program on a
# private Xvfb, saves a screenshot of the main window and prints its path.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/scripts/common.sh"

q5_install_missing "${Q5_PACKAGES[@]}"
cmake -S "$Q5_ROOT" -B "$Q5_BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$Q5_BUILD_TYPE" >/dev/null
cmake --build "$Q5_BUILD" -j2 --target q5-gaming-config devicehost q5-mousehost trayicon KBHook q5ctl skins screenshot

bin="$Q5_BUILD/bin"
started=()
cleanup() {
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

headless=0
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    headless=1
    q5_start_xvfb
    started+=("$Q5_XVFB_PID")
    echo "No display: running on a private X server ($DISPLAY)."
fi

# The real host needs /dev/uinput for its virtual mouse and keyboard and a
# readable event node of a mouse; without them it could take nothing.
host_why() {
    [ -w /dev/uinput ] || { echo "/dev/uinput cannot be written"; return; }
    local node
    for node in /dev/input/event*; do
        [ -r "$node" ] && [ -r "/sys/class/input/$(basename "$node")/device/capabilities/rel" ] &&
            [ "$(cat "/sys/class/input/$(basename "$node")/device/capabilities/rel")" != 0 ] && return
    done
    echo "no readable event node of a mouse in /dev/input"
}

if ! "$bin/q5ctl" find VELKOR_R7_GamingMouseHid; then
    why=$(host_why)
    if [ -z "$why" ]; then
        "$bin/q5-mousehost" &
        echo "Started the device host (q5-mousehost): it takes the mice with side buttons."
    else
        "$bin/devicehost" &
        echo "Started the device-host stand-in: $why, so the real host could take no mouse."
    fi
    started+=("$!")
    for _ in $(seq 50); do "$bin/q5ctl" find VELKOR_R7_GamingMouseHid && break; sleep 0.1; done
fi

if [ "$headless" -eq 0 ]; then
    "$bin/q5-gaming-config"
    exit $?
fi

"$bin/q5-gaming-config" &
program=$!
started+=("$program")
for _ in $(seq 100); do "$bin/q5ctl" find Q5_Gaming_Config && break; sleep 0.1; done
sleep 0.5 # let the first paint reach the server
shot="$Q5_BUILD/screenshot.png"
if "$Q5_BUILD/tools/screenshot/screenshot" "$shot" Q5_Gaming_Config; then
    echo "Screenshot of the main window: $shot"
else
    echo "The main window did not appear; see the messages above." >&2
fi
"$bin/q5ctl" close || true
wait "$program" 2>/dev/null || true
# Closing starts the tray program; on a private server it has nowhere to live.
sleep 0.5
"$bin/q5ctl" post Velkor_r7_GamingMouseTrayIcon 16 2>/dev/null || true
