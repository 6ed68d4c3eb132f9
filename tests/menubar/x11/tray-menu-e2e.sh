#!/bin/sh
# End to end on a real X server: Xvfb with a tray host, keelbar against the stand-in tool.
# Clicks the tray icon, checks that the menu grows by one row per configuration, flips the
# first row's switch and waits for the stand-in to report that configuration connected.
# Usage: tray-menu-e2e.sh KEELBAR STANDIN OUTPUT_DIR. Exits 77 when no display can be made.
set -u
keelbar=$1
standin=$2
output=$3

for tool in Xvfb trayer xdotool xwininfo import; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/keelbar-e2e.XXXXXX")
mkdir -p "$work/home" "$output"
# Everything the program and the stand-in write stays in the test's own folder.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_STATE_HOME="$work/home/.state"
export XDG_RUNTIME_DIR="$work/runtime" KEELBAR_STANDIN_STATE="$work/standin.state"
mkdir -m 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY
export QT_QPA_PLATFORM=xcb

pids=""
cleanup() {
    for pid in $pids; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() { echo "FAIL: $*"; exit 1; }

# Polls a condition every 50 ms for up to $1 seconds.
wait_for() {
    limit=$(( $1 * 20 )); shift
    i=0
    while [ "$i" -lt "$limit" ]; do
        "$@" && return 0
        sleep 0.05; i=$((i + 1))
    done
    return 1
}

display=""
for n in $(seq 90 110); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1024x600x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xpid=$!
    if wait_for 5 xdpyinfo -display ":$n" >/dev/null 2>&1 || wait_for 5 xwininfo -display ":$n" -root >/dev/null 2>&1; then
        display=":$n"; pids="$pids $xpid"; break
    fi
    kill "$xpid" 2>/dev/null
done
[ -n "$display" ] || { echo "skipped: no X server could be started"; exit 77; }
export DISPLAY="$display"

trayer --edge top --align right --widthtype request --height 24 --transparent false \
    --tint 0x303030 >"$work/trayer.log" 2>&1 &
pids="$pids $!"
wait_for 5 sh -c 'xwininfo -root -tree | grep -q "\"panel\""' || fail "the tray host did not start"

"$keelbar" >"$work/keelbar.log" 2>&1 &
app=$!
pids="$pids $app"

icon_window() {
    xwininfo -root -tree | awk '/"panel"/ {inpanel=1; next} inpanel && /"Keelbar"/ {print $1; exit}'
}
wait_for 10 sh -c "xwininfo -root -tree | awk '/\"panel\"/{p=1;next} p&&/\"Keelbar\"/{f=1} END{exit !f}'" \
    || { cat "$work/keelbar.log"; fail "no tray icon appeared"; }
icon=$(icon_window)

# First run: the login item is written into the test's own autostart folder at launch, and
# the welcome notice comes a second later; it is dismissed with its default button.
wait_for 5 test -f "$XDG_CONFIG_HOME/autostart/keelbar.desktop" || fail "no autostart entry"
grep -q "^Exec=\"$keelbar\"$" "$XDG_CONFIG_HOME/autostart/keelbar.desktop" \
    || fail "the autostart entry does not start $keelbar"
welcome=""
find_welcome() {
    for w in $(xdotool search --onlyvisible --name '^Keelbar$' 2>/dev/null); do
        width=$(xwininfo -id "$w" | awk '/Width:/ {print $2}')
        [ "$width" -gt 100 ] && { welcome=$w; return 0; }
    done
    return 1
}
wait_for 5 find_welcome || fail "no welcome notice"
xdotool windowfocus --sync "$welcome" key Return
wait_for 5 sh -c "! xwininfo -id $welcome 2>/dev/null | grep -q 'IsViewable'" || fail "the notice stayed"

eval "$(xdotool getwindowgeometry --shell "$icon")"
icon_x=$((X + WIDTH / 2)); icon_y=$((Y + HEIGHT / 2))

menu=""
find_menu() {
    for w in $(xdotool search --onlyvisible --class keelbar 2>/dev/null); do
        [ "$w" = "$((icon))" ] && continue
        height=$(xwininfo -id "$w" | awk '/Height:/ {print $2}')
        [ "$height" -gt 120 ] && { menu=$w; return 0; }
    done
    return 1
}
menu_height() { xwininfo -id "$menu" | awk '/Height:/ {print $2}'; }

open_menu() {
    xdotool mousemove "$icon_x" "$icon_y"
    start=$(date +%s%N)
    xdotool click 1
    wait_for 5 find_menu || fail "the menu did not open"
    end=$(date +%s%N)
    echo "click to menu shown: $(( (end - start) / 1000000 )) ms"
}
close_menu() {
    xdotool key Escape mousemove 300 400 click 1
    wait_for 5 sh -c "! xwininfo -id $menu 2>/dev/null | grep -q 'IsViewable'" || fail "the menu did not close"
}

open_menu
three=$(menu_height)
close_menu
"$standin" --standin add "Lab Four" >/dev/null || fail "the stand-in did not add a configuration"
open_menu
four=$(menu_height)
[ $((four - three)) -eq 46 ] || fail "the menu grew by $((four - three)) points for one configuration, not 46"
import -window root "$output/tray-menu-four.png"

# The first row's switch: 14 points from the menu's right edge, centred in the first row.
eval "$(xdotool getwindowgeometry --shell "$menu")"
xdotool mousemove $((X + WIDTH - 14 - 19 - 1)) $((Y + 2 + 23)) click 1
office_up() { "$standin" --nc list | grep '"Office"' | grep -qE '\((Connecting|Connected)\)'; }
wait_for 5 office_up || { "$standin" --nc list; fail "flipping the switch did not start Office"; }
wait_for 8 sh -c "'$standin' --nc list | grep '\"Office\"' | grep -q '(Connected)'" || fail "Office never connected"
import -window root "$output/tray-menu-connected.png"
close_menu
echo "PASS"
