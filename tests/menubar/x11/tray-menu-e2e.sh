#!/bin/sh
# End to end on a real X server: Xvfb with a tray host, keelbar against the stand-in tool.
# Clicks the tray icon, checks that the menu grows by one row per configuration, flips the
# first row's switch and waits for the stand-in to report that configuration connected; then
# starts keelbar again and sees the running one open its menu.
# Usage: tray-menu-e2e.sh KEELBAR STANDIN OUTPUT_DIR. Exits 77 when no display can be made.
set -u
keelbar=$1
standin=$2
output=$3

for tool in Xvfb trayer xdotool xwininfo import; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/keelbar-e2e.XXXXXX")
mkdir -p "$output"
. "$(dirname "$0")/tray-session.sh"

start_display 90 110
start_tray
start_app "$keelbar"

# First run: the login item is written into the test's own autostart folder at launch, and
# the welcome notice comes a second later.
wait_for 5 test -f "$XDG_CONFIG_HOME/autostart/keelbar.desktop" || fail "no autostart entry"
grep -q "^Exec=\"$keelbar\"$" "$XDG_CONFIG_HOME/autostart/keelbar.desktop" \
    || fail "the autostart entry does not start $keelbar"
dismiss_welcome

menu=""
menu_height() { xwininfo -id "$menu" | awk '/Height:/ {print $2}'; }

open_menu() {
    xdotool mousemove "$icon_x" "$icon_y"
    start=$(date +%s%N)
    xdotool click 1
    wait_for 5 find_menu || fail "the menu did not open"
    end=$(date +%s%N)
    echo "click to menu shown: $(( (end - start) / 1000000 )) ms"
}
shut_menu() {
    close_menu
    wait_for 5 menu_closed || fail "the menu did not close"
}

open_menu
three=$(menu_height)
shut_menu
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
shut_menu

# Without a session bus, a later start asks the running one over the socket in the runtime
# folder to show its menu, and ends (under the sanitizers, with libdbus's leak suppressed).
LSAN_OPTIONS=suppressions=$(dirname "$0")/lsan.supp "$keelbar" >"$work/second.log" 2>&1 ||
    fail "the second start failed: $(cat "$work/second.log")"
grep -q "already running" "$work/second.log" || fail "the second start said: $(cat "$work/second.log")"
wait_for 5 find_menu || fail "a second start did not open the menu"
import -window root "$output/tray-menu-second-start.png"
shut_menu
echo "PASS"
