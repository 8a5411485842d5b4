# Shared by run.sh and test.sh: install what is missing, configure, build.
# Sourced, not run.

Q5_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
Q5_BUILD=${Q5_BUILD:-$Q5_ROOT/build}
Q5_BUILD_TYPE=${Q5_BUILD_TYPE:-Debug}

# Debian 12 package names. Keep this list the one place that says what the
# build and the tests need.
Q5_PACKAGES=(
    cmake ninja-build g++ pkg-config
    qt6-base-dev
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    clang libclang-rt-14-dev clang-format cmake-format
    libglib2.0-dev gsettings-desktop-schemas libfontconfig-dev
    libevdev-dev umockdev libumockdev-dev evemu-tools
    xvfb xdotool libx11-dev libxi-dev libxcb1-dev
    sway libwayland-dev wayland-protocols dbus-daemon nodejs
    fonts-open-sans
    help2man desktop-file-utils appstream man-db bash-completion dpkg-dev lintian
    qemu-system-x86 busybox-static xz-utils
)

q5_install_missing() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo="sudo"
        else
            echo "Missing packages: ${missing[*]}" >&2
            echo "Run as root, or install them with: apt-get install ${missing[*]}" >&2
            return 1
        fi
    fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq || return 1
    $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
}

q5_build() {
    cmake -S "$Q5_ROOT" -B "$Q5_BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$Q5_BUILD_TYPE" "$@" || return 1
    cmake --build "$Q5_BUILD" -j2 || return 1
}

# Starts a private X server on a free display, exports DISPLAY and sets
# Q5_XVFB_PID; the caller stops it. For machines without a display, and for
# scripts that must not touch the user's screen.
q5_start_xvfb() {
    local size=${1:-1280x800x24} number
    exec {Q5_XVFB_FD}< <(Xvfb -displayfd 4 -screen 0 "$size" -nolisten tcp 4>&1 2>/dev/null)
    Q5_XVFB_PID=$!
    read -r -t 20 number <&"$Q5_XVFB_FD" || { echo "Xvfb did not start" >&2; return 1; }
    export DISPLAY=":$number"
}

# A scripted run on a display of its own (SIZE, default 1280x800x24) with
# private folders, for the programs in BIN. On exit it runs the script's
# q5_before_cleanup if there is one, ends the tray program (the
# configuration program starts it when it closes) and every process in
# Q5_PIDS, and removes the folders.
q5_private_session() {
    Q5_SESSION_BIN=$1
    Q5_PIDS=()
    q5_private_folders
    trap q5_end_session EXIT
    q5_start_xvfb "${2:-1280x800x24}"
    Q5_PIDS+=("$Q5_XVFB_PID")
}

q5_end_session() {
    if declare -F q5_before_cleanup >/dev/null; then q5_before_cleanup; fi
    "$Q5_SESSION_BIN/q5ctl" post Velkor_r7_GamingMouseTrayIcon 16 2>/dev/null || true
    for p in "${Q5_PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
}

# Points the programs at a fresh, empty data folder and runtime folder, so a
# scripted run never touches the user's own profiles or window bus.
q5_private_folders() {
    XDG_CONFIG_HOME=$(mktemp -d)
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_CONFIG_HOME XDG_RUNTIME_DIR
}
