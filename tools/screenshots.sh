#!/usr/bin/env bash
# Makes the screenshots in docs/screenshots/ from the built program on a
# private Xvfb: the main window, an open menu with its sub-menu, the single-key
# dialog, both kinds of warning box, the profile menu with its edit menu and
# the programs linked to a profile, and
# the settings panel on each page with its resolution and colour pop-ups.
# Usage: tools/screenshots.sh [BUILD_DIR]
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
root=$Q5_ROOT
build=$(cd "${1:-$root/build}" && pwd)
bin="$build/bin"
shot="$build/tools/screenshot/screenshot"
out="$root/docs/screenshots"
mkdir -p "$out"

export QT_QPA_PLATFORM=xcb
# The configuration program may still run; it closes before the tray goes.
q5_before_cleanup() {
    "$bin/q5ctl" close 2>/dev/null || true
    sleep 0.5
}
q5_private_session "$bin" 1024x768x24

# The data folder as a user with a few profiles has it, so the profile menu
# has something to list.
data="$XDG_CONFIG_HOME/Q5/Gaming Mouse"
mkdir -p "$data/Profiles" "$data/Macros"
cp "$bin/profile_manage.ini" "$bin/macro_manage.ini" "$bin/macrolist.ini" "$data/"
n=0
for name in Default Arena Racing "Office work" Strategy; do
    n=$((n + 1))
    cp "$bin/config.ini" "$data/Profiles/$name.ini"
    "$bin/q5ctl" ini set "$data/profile_manage.ini" PROILE_LIST "$n" "$name" >/dev/null
done
"$bin/q5ctl" ini set-int "$data/profile_manage.ini" PROILE_COUNT 1 "$n" >/dev/null
# Two games that switch to Arena (not installed here, so q5ctl notes that).
"$bin/q5ctl" profile link Arena /usr/games/arena-shooter 2>/dev/null
"$bin/q5ctl" profile link Arena "/opt/Arena Tournament/bin/arena" 2>/dev/null

# And a few macros for the macro page: each presses and releases A, 100 ms
# apart (the block value with its checksum).
block="011402FF0014$(printf '0%.0s' $(seq 308))2A"
n=0
for name in Combo Reload Dash "Build order"; do
    n=$((n + 1))
    printf '[Setting]\nRepeatType=2\nRepeatTime=1\nCount=3\nMacroSetting_0=%s\n' "$block" >"$data/Macros/$name.mco"
    "$bin/q5ctl" ini set "$data/macro_manage.ini" MACRO_LIST "$n" "$name" >/dev/null
done
"$bin/q5ctl" ini set-int "$data/macro_manage.ini" MACRO_COUNT 1 "$n" >/dev/null

"$bin/devicehost" 2>/dev/null &
Q5_PIDS+=("$!")
"$bin/q5-gaming-config" 2>/dev/null &
Q5_PIDS+=("$!")
for _ in $(seq 100); do "$bin/q5ctl" find Q5_Gaming_Config && break; sleep 0.1; done
sleep 0.5

# The screen position of a window by title, and of a control of the main skin.
window_xy() { xdotool search --sync --onlyvisible --name "^$1\$" getwindowgeometry --shell | sed -n 's/^[XY]=//p' | tr '\n' ' '; }
control_centre() { # SKIN SECTION KEY -> x y inside the window
    "$bin/q5ctl" ini get "$bin/skins/$1.ini" "$2" "$3" | awk -F, '{ print int($2 + $4 / 2), int($3 + $5 / 2) }'
}
click_main() { # SECTION KEY
    read -r wx wy <<<"$(window_xy Q5_Gaming_Config)"
    read -r cx cy <<<"$(control_centre skin_main "$1" "$2")"
    xdotool mousemove $((wx + cx)) $((wy + cy)) click 1
}

"$shot" "$out/main-window.png" Q5_Gaming_Config

# Button 2's menu with the sub-menu of its second entry.
click_main MOUSEBUTTONPOS 1
read -r mx my <<<"$(window_xy bmpMenu)"
xdotool mousemove $((mx + 40)) $((my + 16 + 8))
xdotool search --sync --onlyvisible --name '^subBmpMenu$' >/dev/null
sleep 0.3
"$shot" "$out/menu.png"
xdotool key Escape
click_main BUTTONPOS 16 # a caption: closes the menu

# The single-key dialog with a key pressed.
click_main MOUSEBUTTONPOS 2
read -r mx my <<<"$(window_xy bmpMenu)"
xdotool mousemove $((mx + 40)) $((my + 6 * 16 + 8)) click 1
xdotool search --sync --onlyvisible --name '^CSingleKeyDlg$' >/dev/null
xdotool key a
sleep 0.3
"$shot" "$out/single-key.png" CSingleKeyDlg
read -r dx dy <<<"$(window_xy CSingleKeyDlg)"
read -r cx cy <<<"$(control_centre skin_singleKey BUTTONPOS 2)"
xdotool mousemove $((dx + cx)) $((dy + cy)) click 1 # Cancel

# Warning 4 (one button): taking the left click off its only button.
click_main MOUSEBUTTONPOS 0
xdotool search --sync --onlyvisible --name '^CWarningDlg$' >/dev/null
sleep 0.3
"$shot" "$out/warning-one-button.png" CWarningDlg
xdotool key Escape

# Warning 6 (two buttons): resetting the group.
click_main BUTTONPOS 8
xdotool search --sync --onlyvisible --name '^CWarningDlg$' >/dev/null
sleep 0.3
"$shot" "$out/warning-two-buttons.png" CWarningDlg
xdotool key Escape

# The profile menu under the profile button, then its edit menu over the
# second profile.
click_main BUTTONPOS 9
read -r px py <<<"$(window_xy CProfileMenu)"
xdotool mousemove $((px + 60)) $((py + 80))
sleep 0.4
"$shot" "$out/profile-menu.png"
read -r lx ly <<<"$("$bin/q5ctl" ini get "$bin/skins/skin_profile_menu.ini" BUTTONPOS 3 | awk -F, '{ print $2, $3 }')"
xdotool mousemove $((px + lx + 40)) $((py + ly + 15 + 7)) click 3
xdotool search --sync --onlyvisible --name '^CEditMenuDialog$' >/dev/null
sleep 0.4
"$shot" "$out/profile-edit-menu.png"
xdotool key Escape
sleep 0.2
# The programs of the profile the right click selected.
read -r bx by <<<"$(control_centre skin_profile_menu BUTTONPOS 4)"
xdotool mousemove $((px + bx)) $((py + by)) click 1
xdotool search --sync --onlyvisible --name '^CProgramsDlg$' >/dev/null
sleep 0.4
"$shot" "$out/programs-dialog.png" CProgramsDlg
read -r dx dy <<<"$(window_xy CProgramsDlg)"
read -r cx cy <<<"$(control_centre skin_programs BUTTONPOS 3)"
xdotool mousemove $((dx + cx)) $((dy + cy)) click 1 # Close
sleep 0.3
click_main BUTTONPOS 16 # a caption: closes the profile menu

# The settings panel out, on each of its pages. The main window moves right
# first, so the panel has room on the screen.
xdotool search --sync --onlyvisible --name '^Q5_Gaming_Config$' windowmove 250 60
sleep 0.3
click_main BUTTONPOS 15
xdotool search --sync --onlyvisible --name '^CLeftDlg$' >/dev/null
sleep 1
click_panel() { # KEY
    read -r px py <<<"$(window_xy CLeftDlg)"
    read -r cx cy <<<"$(control_centre skin_left BUTTON_INFO "$1")"
    xdotool mousemove $((px + cx)) $((py + cy)) click 1
}
"$shot" "$out/panel-macros.png" Q5_Gaming_Config CLeftDlg
click_panel 2
sleep 0.3
"$shot" "$out/panel-performance.png" Q5_Gaming_Config CLeftDlg
click_panel 3
sleep 0.3
"$shot" "$out/panel-support.png" Q5_Gaming_Config CLeftDlg
click_panel 2

# The resolution pop-up beside stage 1's X value, and the colour palette
# beside group 3's swatch with a cell under the pointer.
click_panel 21
xdotool search --sync --onlyvisible --name '^CDPIDlg$' >/dev/null
sleep 0.3
"$shot" "$out/dpi-popup.png" CLeftDlg CDPIDlg
xdotool key Escape
read -r dx dy <<<"$(window_xy CDPIDlg)"
read -r cx cy <<<"$(control_centre skin_DPI BUTTONPOS 6)"
xdotool mousemove $((dx + cx)) $((dy + cy)) click 1
click_panel 6
xdotool search --sync --onlyvisible --name '^CColorDlg$' >/dev/null
read -r cx cy <<<"$(window_xy CColorDlg)"
read -r ex ey <<<"$(control_centre skin_color BUTTON_INFO 40)"
xdotool mousemove $((cx + ex)) $((cy + ey))
sleep 0.3
"$shot" "$out/colour-dialog.png" CLeftDlg CColorDlg
xdotool key Escape

# The macro editor holding a recorded macro: New on the macro page, Record,
# two keys and a click outside the editor, Stop, a name.
sleep 0.3
click_panel 1
sleep 0.3
read -r px py <<<"$(window_xy CLeftDlg)"
read -r cx cy <<<"$(control_centre skin_left MACRO_BUTTON_INFO 1)"
xdotool mousemove $((px + cx)) $((py + cy)) click 1
xdotool search --sync --onlyvisible --name '^CMacroEdit$' >/dev/null
sleep 0.3
click_editor() { # KEY
    read -r ex ey <<<"$(window_xy CMacroEdit)"
    read -r cx cy <<<"$(control_centre skin_macro BUTTON_POS "$1")"
    xdotool mousemove $((ex + cx)) $((ey + cy)) click 1
}
click_editor 14
sleep 0.2
xdotool key --delay 180 a b
xdotool mousemove 20 740 click 1
sleep 0.2
click_editor 15
click_editor 33
xdotool type --delay 40 "Opener"
sleep 0.3
"$shot" "$out/macro-editor.png" CMacroEdit
click_editor 3
echo "Screenshots written to $out"
