#!/bin/sh
# The popup menu on a real X server with an XEmbed tray, 31 configurations, so that the menu
# is taller than the screen: it opens beside the icon away from the panel, in one column
# that scrolls, and no click but a left click begun and ended on a row switches anything;
# the idle shield stands out from the panel; Ctrl+Q quits while the menu is open.
# Screenshots go to OUTPUT_DIR.
# Usage: tray-popup-e2e.sh KEELBAR STANDIN OUTPUT_DIR EDGE TINT (EDGE top or bottom, TINT
# the panel's colour as 0xRRGGBB). Exits 77 when no display can be made.
set -u
keelbar=$1
standin=$2
output=$3
export TRAY_EDGE=$4 TRAY_TINT=$5

for tool in Xvfb trayer xdotool xwininfo import convert bc; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/keelbar-popup.XXXXXX")
mkdir -p "$output"
. "$(dirname "$0")/tray-session.sh"

# The stand-in's three demo configurations and 28 more, before the tray first reads them.
"$standin" --standin reset >/dev/null || fail "the stand-in did not reset"
for n in $(seq 4 31); do
    "$standin" --standin add "Lab $n" >/dev/null || fail "the stand-in did not add Lab $n"
done
# Office is connected, so that a switch either way would show.
"$standin" --standin delay 0 >/dev/null
"$standin" --nc start "$("$standin" --nc list | grep '"Office"' | grep -oE '[0-9A-F-]{36}')" \
    >/dev/null 2>&1
sleep 0.2
before=$("$standin" --nc list)
echo "$before" | grep '"Office"' | grep -q '(Connected)' || fail "Office did not connect"

start_display 57 69
start_tray
start_app "$keelbar"
dismiss_welcome

menu=""
state_unchanged() {
    sleep 1
    after=$("$standin" --nc list)
    [ "$after" = "$before" ] || { echo "$before" >"$work/before"; echo "$after" >"$work/after";
        diff "$work/before" "$work/after"; fail "$1 changed a configuration"; }
}
shut_menu() {
    close_menu
    wait_for 5 menu_closed || fail "the menu did not close"
}
eval "$(xdotool getwindowgeometry --shell "$icon" | sed 's/^/icon_/')"
screen_height=$(xwininfo -root | awk '/Height:/ {print $2}')

# The opening click: press and release on the icon.
xdotool mousemove "$icon_x" "$icon_y" click 1
wait_for 5 find_menu || fail "the menu did not open"
eval "$(xdotool getwindowgeometry --shell "$menu")"
echo "icon at $icon_X,$icon_Y ${icon_WIDTH}x$icon_HEIGHT; menu at $X,$Y ${WIDTH}x$HEIGHT"
[ "$HEIGHT" -le "$screen_height" ] || fail "the menu is taller than the screen"
[ "$WIDTH" -lt 580 ] || fail "the menu is $WIDTH pixels wide: more than one column"
case $TRAY_EDGE in
    top) [ "$Y" -ge $((icon_Y + icon_HEIGHT)) ] || fail "the menu covers the top panel's icon" ;;
    bottom) [ $((Y + HEIGHT)) -le "$icon_Y" ] || fail "the menu covers the bottom panel's icon" ;;
esac
import -window root "$output/popup-$TRAY_EDGE-open.png"
state_unchanged "the opening click"

# A right and a middle click on a row, then a left press on the address dragged past it.
row_x=$((X + 120))
row_y=$((Y + 2 + 23))
xdotool mousemove "$row_x" "$row_y" click 3
state_unchanged "a right click on a row"
xdotool mousemove "$row_x" "$row_y" click 2
state_unchanged "a middle click on a row"
shut_menu

# The opening press held, dragged onto a row and released there, as with a tall menu that
# opened under the pointer.
xdotool mousemove "$icon_x" "$icon_y" mousedown 1
wait_for 5 find_menu || { xdotool mouseup 1; fail "the menu did not open on the press"; }
eval "$(xdotool getwindowgeometry --shell "$menu")"
xdotool mousemove $((X + 120)) $((Y + 2 + 23)) mousemove $((X + 130)) $((Y + 2 + 69)) mouseup 1
state_unchanged "the opening press released on a row"

# The rows scroll: the wheel brings the last configuration into view.
xdotool mousemove $((X + 120)) $((Y + 60))
for _ in $(seq 1 40); do xdotool click 5; done
sleep 0.5
import -window root "$output/popup-$TRAY_EDGE-scrolled.png"
shut_menu

# The idle shield against the panel: the icon's lightest or darkest pixel stands 3:1 from the
# colour at its corner. Luminances are linear, 0 to 1.
"$standin" --standin reset >/dev/null
sleep 6
import -window "$icon" "$work/icon.png"
cp "$work/icon.png" "$output/popup-$TRAY_EDGE-icon.png"
read -r low high corner <<EOT
$(convert "$work/icon.png" -colorspace LinearGray -format '%[fx:minima] %[fx:maxima] %[fx:p{0,0}]' info:)
EOT
contrast=$(echo "scale=3; a = ($high + 0.05) / ($corner + 0.05); b = ($corner + 0.05) / ($low + 0.05); if (a > b) a else b" | bc)
echo "idle shield on the $TRAY_TINT panel: luminance $low to $high, panel $corner, contrast $contrast:1"
[ "$(echo "$contrast >= 3" | bc)" -eq 1 ] || fail "the idle shield's contrast is $contrast:1"

# Ctrl+Q while the menu is open ends the program.
xdotool mousemove "$icon_x" "$icon_y" click 1
wait_for 5 find_menu || fail "the menu did not open for Ctrl+Q"
xdotool key ctrl+q
wait_for 5 sh -c "! kill -0 $app 2>/dev/null" || fail "Ctrl+Q in the open menu did not quit"
echo "PASS"
