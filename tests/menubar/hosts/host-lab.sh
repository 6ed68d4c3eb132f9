# Sourced by each host's lab: one desktop panel that shows tray items (its "host") on an Xvfb
# of 1280x800 with a private session bus, HOME and XDG folders of its own, and the built
# keelbar against the stand-in tool, used as a user would: its icon looked for on the screen,
# clicked with the pointer, its menu found as the window (or, where the host draws menus
# itself, the pixels) that appears at the icon, a configuration chosen in it.
#
# The sourcing script defines, before calling run_lab:
#   host_label                 a short name for messages and screenshots
#   host_tools                 the commands the host needs (missing: skipped)
#   host_setup                 writes the host's configuration into $HOME (called once)
#   host_start                 starts the host; adds what it started to host_pids; returns
#                              non-zero when it did not come up
#   host_panel                 prints "X Y WIDTH HEIGHT" of the panel's strip
#   host_menu_kind             "window": a menu is a new mapped top-level window (the X hosts);
#                              "pixels": the host draws menus into its own stage
# and may set host_settle (seconds the panel takes to settle after host_start, 3 by default).
#
# Checks, each reported as PASS or FAIL with its reason; the lab goes on after a failure where
# the next check does not depend on it, and exits 1 if any failed, 77 where the host cannot run:
#   1 icon    the icon appears in the host's panel (the host's watcher lists the item, and the
#             panel's pixels changed in a spot of icon size)
#   2 left    a left click on the icon opens a menu within 100 px of the icon
#   3 right   a right click does the same
#   4 switch  choosing "Office" in that menu connects it in the stand-in
#   5 xembed  with the host and its watcher gone, trayer shows the icon within 5 s, never two
#             icons at once; with the host back, the icon is the host's again and gone from trayer
#   6 fit     with 300 configurations, the menu a click opens is one column within the screen
#             (and with 10 000 when KEELBAR_LAB_HUGE=1)
#
# Screenshots of every step go to KEELBAR_LAB_SHOTS (default: a temporary folder, kept when
# a check failed).
#
# Usage of a lab: LAB.sh KEELBAR STANDIN.

keelbar=${1:?usage: LAB.sh KEELBAR STANDIN}
standin=${2:?usage: LAB.sh KEELBAR STANDIN}
lab_dir=$(cd "$(dirname "$0")" && pwd)

skip() { echo "skipped: $*"; exit 77; }
[ -x "$keelbar" ] || { echo "FAIL: no keelbar at $keelbar"; exit 1; }
[ -x "$standin" ] || { echo "FAIL: no stand-in at $standin"; exit 1; }
for tool in Xvfb trayer xdotool xwininfo import convert busctl dbus-daemon python3 $host_tools; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/keelbar-host-$host_label.XXXXXX")
TRAY_SCREEN=1280x800x24
. "$lab_dir/../x11/tray-session.sh"
export XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share" NO_AT_BRIDGE=1
shots=${KEELBAR_LAB_SHOTS:-}
keep_shots=yes
[ -n "$shots" ] || { shots=$(mktemp -d "${TMPDIR:-/tmp}/keelbar-shots-$host_label.XXXXXX"); keep_shots=no; }
mkdir -p "$shots"

bus_pid=""
host_pids=""
app=""
failures=0
results=""

# Every process on the private bus is one this lab started (or the bus started for it); they
# end first, then the host's, then what tray-session.sh started.
bus_clients() {
    busctl --user list --no-pager 2>/dev/null |
        awk -v bus="$bus_pid" 'NR > 1 && $2 ~ /^[0-9]+$/ && $2 != bus {print $2}' | sort -u
}
# PID and all its descendants, deepest last.
descendants() {
    echo "$1"
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do descendants "$child"; done
}
# Ends the processes PID... (TERM, then KILL after 5 s).
end_processes() {
    [ -n "$*" ] || return 0
    kill "$@" 2>/dev/null
    wait_for 5 sh -c '! for pid; do kill -0 "$pid" 2>/dev/null && exit 0; done; exit 1' sh "$@"
    for pid; do kill -0 "$pid" 2>/dev/null && kill -9 "$pid" 2>/dev/null; done
    return 0
}
lab_cleanup() {
    status=$?
    tree=""
    for pid in $host_pids $app; do tree="$tree $(descendants "$pid")"; done
    end_processes $(bus_clients) $tree
    [ -n "$bus_pid" ] && end_processes "$bus_pid"
    if [ "$keep_shots" = no ] && [ "$status" -eq 0 ]; then rm -rf "$shots"; else echo "screenshots: $shots"; fi
    cleanup
}
trap lab_cleanup EXIT

# Reports check NAME as passed or failed with a reason; a failure is counted.
pass() { echo "PASS $1"; results="$results\nPASS $1"; }
flunk() {
    echo "FAIL $1: $2"
    results="$results\nFAIL $1: $2"
    failures=$((failures + 1))
}
summary() {
    echo "== $host_label:"
    printf '%b\n' "$results" | sed '/^$/d'
    [ "$failures" -eq 0 ] || exit 1
    exit 0
}

start_private_bus() {
    dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus.address" 4>"$work/bus.pid"
    bus_pid=$(cat "$work/bus.pid")
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(cat "$work/bus.address")
    [ -n "$DBUS_SESSION_BUS_ADDRESS" ] || skip "no session bus could be started"
}

shot() { import -window root "$shots/$host_label-$1.png"; }
shot_to() { import -window root "$1"; }

watcher_present() { busctl --user status org.kde.StatusNotifierWatcher >/dev/null 2>&1; }
watcher_gone() { ! watcher_present; }
registered_items() {
    busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null
}
# Whether the running program's item is among the watcher's: by its well-known name (Keelbar's
# org.kde.StatusNotifierItem-PID-N) or by a unique name of its connections (Qt's own tray).
item_registered() {
    items=$(registered_items)
    echo "$items" | grep -q "StatusNotifierItem-$app-" && return 0
    for name in $(busctl --user list --no-pager 2>/dev/null | awk -v pid="$app" '$2 == pid && $1 ~ /^:/ {print $1}'); do
        echo "$items" | grep -qE "\"$name[/@\"]" && return 0
    done
    return 1
}
item_service() { registered_items | grep -o "org.kde.StatusNotifierItem-$app-[0-9]*" | head -n 1; }
# Keelbar's XEmbed icons: mapped windows of icon size (8 to 64 px) named Keelbar, anywhere.
xembed_icons() {
    xwininfo -root -tree 2>/dev/null |
        awk '/"Keelbar"/ { split($0, a, ")  "); split(a[2], g, "[x+]"); if (g[1] >= 8 && g[1] <= 64 && g[2] >= 8 && g[2] <= 64) print $1 }' |
        while read -r w; do xwininfo -id "$w" 2>/dev/null | grep -q IsViewable && echo "$w"; done | wc -l
}
# Whether trayer's panel holds keelbar's icon.
in_trayer() {
    panel=$(xwininfo -root -tree 2>/dev/null | awk '/"panel": \("panel" "trayer"\)/ {print $1; exit}')
    [ -n "$panel" ] && xwininfo -id "$panel" -tree 2>/dev/null | grep -q '"Keelbar"'
}

# The stand-in's state: its three demonstration configurations, or COUNT generated ones (the
# first connected).
standin_demo() { "$standin" --standin reset >/dev/null && "$standin" --standin delay 0.5 >/dev/null; }
standin_many() {
    awk -v count="$1" 'BEGIN {
        print "keelbar-scutil-standin-state 1"; print "delay 0"
        for (i = 0; i < count; i++) {
            printf "configuration %08X-1D2F-4A5B-9C8D-7E6F5A4B3C2D normal %s 0 10.%d.%d.2 VPN %d\n",
                i, (i == 0 ? "connected" : "disconnected"), int(i / 250) % 250, i % 250, i
        }
        print "end" }' >"$KEELBAR_STANDIN_STATE"
}
office_connected() { "$standin" --nc list | grep '"Office"' | grep -q '(Connected)'; }

# Starts keelbar (pid in `app`) and waits for the watcher to list its item.
start_keelbar() {
    "$keelbar" >>"$work/keelbar.log" 2>&1 &
    app=$!
    wait_for 20 item_registered
}
stop_keelbar() {
    [ -n "$app" ] || return 0
    end_processes "$app"
    wait "$app" 2>/dev/null
    app=""
}
stop_host() {
    tree=""
    for pid in $host_pids; do tree="$tree $(descendants "$pid")"; done
    end_processes $tree
    for pid in $host_pids; do wait "$pid" 2>/dev/null; done
    host_pids=""
    wait_for 5 watcher_gone
}

# The panel's clock must not tick between two shots that are compared: wait until a minute has
# at least 20 s left.
quiet_minute() {
    while [ "$(date +%S | sed 's/^0//')" -gt 40 ]; do sleep 1; done
}

# The bounding box "X Y WIDTH HEIGHT" (screen coordinates) of what differs between two shots
# within the area X Y WIDTH HEIGHT; empty when nothing does.
changed_box() {
    read -r ax ay aw ah <<EOT
$3
EOT
    convert "$1" "$2" -crop "${aw}x${ah}+${ax}+${ay}" +repage -compose difference -composite \
        -colorspace gray -threshold 4% -format '%@' info: 2>/dev/null |
        awk -v ax="$ax" -v ay="$ay" -F'[x+]' 'NF == 4 && $1 > 0 && $2 > 0 && !($1 == '"$aw"' && $2 == '"$ah"' && $3 == 0 && $4 == 0) {
            print $3 + ax, $4 + ay, $1, $2 }'
}

# The icon's centre (icon_x, icon_y) and box, from the panel before and after keelbar started:
# the largest patch of changed pixels (neighbours that moved aside to make room change only in
# small patches: a plugin's handle, a separator).
icon_x=""
icon_y=""
icon_box=""
find_icon() {
    read -r ax ay aw ah <<EOT
$(host_panel)
EOT
    icon_box=$(convert "$1" "$2" -crop "${aw}x${ah}+${ax}+${ay}" +repage -compose difference -composite \
        -colorspace gray -threshold 4% -define connected-components:verbose=true \
        -connected-components 8 null: 2>/dev/null |
        awk -v ax="$ax" -v ay="$ay" '$NF == "gray(255)" { split($2, g, "[x+]"); a = g[1] * g[2]
            if (a > best) { best = a; box = (g[3] + ax) " " (g[4] + ay) " " g[1] " " g[2] } }
            END { print box }')
    [ -n "$icon_box" ] || return 1
    read -r bx by bw bh <<EOT
$icon_box
EOT
    [ "$bw" -le 64 ] && [ "$bh" -le 64 ] && [ "$bw" -ge 8 ] && [ "$bh" -ge 8 ] || return 2
    icon_x=$((bx + bw / 2))
    icon_y=$((by + bh / 2))
}

# The viewable top-level windows, "ID X Y WIDTH HEIGHT" a line.
top_windows() {
    for w in $(xwininfo -root -children 2>/dev/null | awk '/^ +0x/ {print $1}'); do
        xwininfo -id "$w" 2>/dev/null | awk -v id="$w" '
            /Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
            /Width:/ {w = $2} /Height:/ {h = $2} /Map State: IsViewable/ {v = 1}
            END { if (v) print id, x, y, w, h }'
    done
}

# After a click: the menu's box "X Y WIDTH HEIGHT" in menu_box, the largest new window of at
# least 100x60 (window hosts), or what changed on the screen outside the panel (pixel hosts).
# $1 is what was there before the click: a window list or a shot.
menu_box=""
menu_window=""
find_menu_after() {
    if [ "$host_menu_kind" = window ]; then
        top_windows >"$work/windows.after"
        found=$(awk 'NR == FNR {seen[$1] = 1; next} !($1 in seen) && $4 >= 100 && $5 >= 60 {print $4 * $5, $0}' \
            "$1" "$work/windows.after" | sort -n | tail -n 1 | cut -d' ' -f2-)
        [ -n "$found" ] || return 1
        menu_window=${found%% *}
        menu_box=${found#* }
    else
        shot_to "$work/after.png"
        read -r px py pw ph <<EOT
$(host_panel)
EOT
        # Below (or above) the panel: the rest of the screen.
        if [ "$py" -eq 0 ]; then area="0 $ph 1280 $((800 - ph))"; else area="0 0 1280 $py"; fi
        box=$(changed_box "$1" "$work/after.png" "$area")
        [ -n "$box" ] || return 1
        set -- $box
        [ "$3" -ge 100 ] && [ "$4" -ge 60 ] || return 1
        # The menu is still growing while it opens: the box must hold for one more look.
        [ "$box" = "${last_box:-}" ] || { last_box=$box; return 1; }
        menu_box=$box
    fi
}
before_click() {
    menu_window=""
    if [ "$host_menu_kind" = window ]; then top_windows >"$work/before"; else shot_to "$work/before.png"; fi
    last_box=""
}
# Clicks BUTTON at the icon and waits up to 5 s for a menu; the milliseconds it took in `took`.
took=""
click_icon() {
    before_click
    xdotool mousemove "$icon_x" "$icon_y"
    sleep 0.3
    start=$(date +%s%N)
    xdotool click "$1"
    if [ "$host_menu_kind" = window ]; then before="$work/before"; else before="$work/before.png"; fi
    wait_for 5 find_menu_after "$before" || return 1
    took=$((($(date +%s%N) - start) / 1000000))
}
# Whether menu_box lies within DISTANCE px of the icon's centre.
menu_near_icon() {
    set -- $menu_box
    awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" -v ix="$icon_x" -v iy="$icon_y" 'BEGIN {
        dx = (ix < x) ? x - ix : (ix > x + w ? ix - x - w : 0)
        dy = (iy < y) ? y - iy : (iy > y + h ? iy - y - h : 0)
        exit !(dx * dx + dy * dy <= 100 * 100) }'
}
menu_gone() {
    if [ "$host_menu_kind" = window ]; then
        # (xwininfo without a window waits for one to be clicked.)
        [ -z "$menu_window" ] || ! xwininfo -id "$menu_window" 2>/dev/null | grep -q IsViewable
    else
        shot_to "$work/closed.png"
        [ -z "$(changed_box "$work/before.png" "$work/closed.png" "0 0 1280 800" |
            awk '$3 >= 100 && $4 >= 60')" ]
    fi
}
close_menu_here() {
    xdotool key Escape
    wait_for 2 menu_gone && return 0
    xdotool mousemove 640 450 click 1
    wait_for 3 menu_gone
}

# Checks 2 and 3: BUTTON (1 or 3) opens a menu at the icon.
check_click() {
    name=$1
    button=$2
    if ! click_icon "$button"; then
        shot "$name-nothing"
        flunk "$name" "no menu appeared within 5 s of a click with button $button on the icon at $icon_x,$icon_y"
        return 1
    fi
    shot "$name-menu"
    if ! menu_near_icon; then
        flunk "$name" "a menu appeared at $menu_box (x y w h), farther than 100 px from the icon at $icon_x,$icon_y"
    else
        pass "$name (menu at $menu_box after ${took} ms)"
    fi
    close_menu_here || echo "note: the menu did not close on Escape or a click beside it"
    return 0
}

# The native menu's entries as the menu shows them: one line each for every visible item that is
# not a separator, its label (mnemonic underscores removed).
shown_items() {
    busctl --user --json=short call "$(item_service)" /MenuBar com.canonical.dbusmenu GetLayout iias -- 0 -1 0 |
        python3 -c '
import json, sys
layout = json.load(sys.stdin)["data"][1]
for child in layout[2]:
    props = child["data"][1]
    if props.get("visible", {}).get("data", True) is False: continue
    if props.get("type", {}).get("data") == "separator": continue
    print(props.get("label", {}).get("data", "").replace("_", ""))'
}

# The text lines of the open menu, "TOP BOTTOM" a line in screen coordinates: runs of rows
# whose pixels differ from the menu's background, at least 5 rows high (a separator is thinner).
text_lines() {
    set -- $menu_box
    inset=8
    crop="$(($3 - 2 * inset))x$(($4 - 2 * inset))+$(($1 + inset))+$(($2 + inset))"
    convert "$work/menu.png" -crop "$crop" +repage -colorspace gray \
        -fx 'abs(u - p{2,2}) > 0.2 ? 1 : 0' -scale "1x$(($4 - 2 * inset))!" -depth 16 txt:- |
        awk -v top="$(($2 + inset))" -F'[,:() ]+' '
            BEGIN { start = -1 }
            /^#/ {next}
            { ink = ($3 + 0 > 0) }
            ink && start < 0 { start = $2 }
            ink { last = $2 }
            !ink && start >= 0 && $2 - last > 2 { if (last - start >= 4) print start + top, last + top; start = -1 }
            END { if (start >= 0 && last - start >= 4) print start + top, last + top }'
}

# Check 4: the first menu that a click opens; "Office" in it clicked.
check_switch() {
    button=""
    for b in 1 3; do
        click_icon "$b" && { button=$b; break; }
    done
    [ -n "$button" ] || { flunk switch "no click opened a menu to choose from"; return; }
    shot_to "$work/menu.png"
    shown_items >"$work/items" || { flunk switch "the item's menu could not be read over DBusMenu"; close_menu_here; return; }
    # The configuration's item: its name, then its state after a dash.
    index=$(awk '$0 == "Office" || index($0, "Office \342\200\224 ") == 1 {print NR; exit}' "$work/items")
    text_lines >"$work/lines"
    if [ -z "$index" ] || [ "$(wc -l <"$work/lines")" -ne "$(wc -l <"$work/items")" ]; then
        flunk switch "the menu shows $(wc -l <"$work/lines") lines of text where the native menu has $(wc -l <"$work/items") entries ($(tr '\n' '|' <"$work/items"))"
        close_menu_here
        return
    fi
    read -r top bottom <<EOT
$(sed -n "${index}p" "$work/lines")
EOT
    set -- $menu_box
    xdotool mousemove $(($1 + $3 / 3)) $(((top + bottom) / 2))
    sleep 0.3
    shot switch-choosing
    xdotool click 1
    if wait_for 10 office_connected; then
        shot switch-connected
        pass "switch (Office chosen in the menu of button $button, now connected)"
    else
        shot switch-not-connected
        flunk switch "choosing Office (line $index at y $(((top + bottom) / 2))) left it: $("$standin" --nc list | grep '"Office"' | sed 's/  */ /g')"
    fi
    menu_gone || close_menu_here
}

# Check 5: the icon moves to trayer without the host, and back.
two_icons=""
count_icons() {
    n=$(xembed_icons)
    watcher_present && item_registered && n=$((n + 1))
    [ "$n" -le 1 ] || two_icons="$two_icons $(date +%T.%N | cut -c1-12)"
    echo "$n"
}
icon_in_trayer_only() { [ "$(count_icons)" -eq 1 ] && in_trayer; }
icon_back_in_host() { [ "$(count_icons)" -eq 1 ] && item_registered && ! in_trayer; }
check_fallback() {
    stop_host || { flunk xembed "the host's watcher stayed on the bus after the host ended"; return; }
    kill -0 "$app" 2>/dev/null || { flunk xembed "keelbar ended with its host"; return; }
    start_tray
    if wait_for 5 icon_in_trayer_only; then
        shot xembed-in-trayer
        moved=yes
    else
        shot xembed-not-in-trayer
        moved=no
    fi
    host_start || { flunk xembed "the host did not start again"; return; }
    wait_for 15 icon_back_in_host && back=yes || back=no
    sleep 1
    shot xembed-back-in-host
    if [ "$moved" = no ]; then
        flunk xembed "5 s after the host and its watcher ended, trayer held no Keelbar icon ($(xembed_icons) XEmbed icons on screen)"
    elif [ "$back" = no ]; then
        flunk xembed "15 s after the host came back: item registered with its watcher: $(item_registered && echo yes || echo no), icon still in trayer: $(in_trayer && echo yes || echo no)"
    elif [ -n "$two_icons" ]; then
        flunk xembed "two icons at once at$two_icons"
    else
        pass "xembed (in trayer without the host, back in the host after it returned)"
    fi
}

# Check 6: COUNT configurations; the menu a click opens fits the screen in one column.
check_fit() {
    name=$1
    count=$2
    stop_keelbar
    standin_many "$count"
    start_keelbar || { flunk "$name" "keelbar with $count configurations did not register its item"; return; }
    sleep 2
    opened=""
    for b in 1 3; do
        click_icon "$b" && { opened=$b; break; }
    done
    [ -n "$opened" ] || { shot "$name-nothing"; flunk "$name" "no click opened the menu with $count configurations"; return; }
    sleep 1
    [ "$host_menu_kind" = window ] && menu_box=$(top_windows | awk -v id="$menu_window" '$1 == id {print $2, $3, $4, $5}')
    shot "$name-menu"
    set -- $menu_box
    how="button $opened, ${took} ms, menu at $menu_box"
    if [ "$4" -gt 800 ] || [ "$2" -lt 0 ] || [ $(($2 + $4)) -gt 800 ] ||
        { [ "$host_menu_kind" = pixels ] && [ $(($2 + $4)) -ge 800 ]; }; then
        flunk "$name" "the menu does not fit the screen's 800 px height ($how)"
    elif [ "$3" -gt 640 ]; then
        flunk "$name" "the menu is $3 px wide: more than one column ($how)"
    else
        pass "$name ($how)"
    fi
    close_menu_here
}

# The host on a display and a bus of its own, the stand-in's demo configurations, and keelbar's
# settings of a later run; returns once the panel has settled.
start_host_session() {
    host_setup
    # The display first: what the bus starts on request (a host's settings or shortcut
    # daemons) needs it in its environment.
    start_display 70 79
    start_private_bus
    mkdir -p "$XDG_CONFIG_HOME/Keelbar"
    # Not a first run: no welcome notice over the panel, no login item written.
    printf '[General]\nwelcomed=true\ndidSetUpLoginItem=true\n' >"$XDG_CONFIG_HOME/Keelbar/Keelbar.conf"
    standin_demo
    host_start || skip "$host_label did not start here: $(tail -n 5 "$work"/*.log)"
    # The panel settles (plugins load, icons fade in) before the shot without keelbar.
    sleep "${host_settle:-3}"
}

# The figures instead of the checks (KEELBAR_LAB_MEASURE=1, from bench/run-host-click-latency.sh):
# click to menu shown for keelbar at three configurations and for the minimal Qt program
# KEELBAR_LAB_MINIMAL, KEELBAR_LAB_CLICKS times (10) with each button, and keelbar's CPU with
# its menu open at 300 configurations. Where KEELBAR_LAB_CLICKER (keelbar_click_to_menu) is given
# and menus are windows, it times the click to the menu's window mapped (XTEST); otherwise
# the screen is polled, which adds up to a poll's period (about 50 ms for windows, 150 ms
# for pixels). Prints one line per figure, tab-separated.
median() { sort -n | awk '{v[NR] = $1} END {if (NR) print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2); else print "-"}'; }
time_clicks() {
    label=$1
    for button in 1 3; do
        : >"$work/times"
        for _ in $(seq 1 "${KEELBAR_LAB_CLICKS:-10}"); do
            if [ "$host_menu_kind" = window ] && [ -n "${KEELBAR_LAB_CLICKER:-}" ]; then
                before_click
                xdotool mousemove "$icon_x" "$icon_y"
                sleep 0.3
                # A pop-up mapped counts once the menu's window is found there.
                ms=$("$KEELBAR_LAB_CLICKER" "$icon_x" "$icon_y" "$button" 2>/dev/null) &&
                    wait_for 2 find_menu_after "$work/before" && echo "$ms" >>"$work/times"
                how=xtest
            else
                click_icon "$button" && echo "$took" >>"$work/times"
                how=poll
            fi
            close_menu_here >/dev/null 2>&1
            sleep 0.5
        done
        opened=$(wc -l <"$work/times")
        printf '%s	%s	button %s	%s of %s opened	median %s ms	slowest %s ms	(%s)
' "$host_label" "$label" \
            "$button" "$opened" "${KEELBAR_LAB_CLICKS:-10}" "$(median <"$work/times")" \
            "$(sort -n "$work/times" | tail -n 1)" "$how"
    done
}
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app/stat"; }
run_measure() {
    start_host_session
    for program in "$KEELBAR_LAB_MINIMAL" "$keelbar"; do
        # Away from the panel, where the last clicks left it: no tooltip may show in the shots.
        xdotool mousemove 0 0
        quiet_minute
        shot_to "$work/panel-before.png"
        "$program" >>"$work/program.log" 2>&1 &
        app=$!
        wait_for 20 item_registered || { echo "$host_label: $program registered no item"; stop_keelbar; continue; }
        sleep 3
        xdotool mousemove 0 0
        shot_to "$work/panel-after.png"
        find_icon "$work/panel-before.png" "$work/panel-after.png" ||
            { echo "$host_label: no icon of $program found"; stop_keelbar; continue; }
        if [ "$program" = "$keelbar" ]; then time_clicks keelbar; else time_clicks minimal; fi
        stop_keelbar
        # The panel closes the gap the icon leaves before the next shot without an icon.
        sleep 4
    done
    standin_many 300
    xdotool mousemove 0 0
    quiet_minute
    shot_to "$work/panel-before.png"
    start_keelbar || { echo "$host_label: no item at 300 configurations"; return; }
    sleep 3
    xdotool mousemove 0 0
    shot_to "$work/panel-after.png"
    find_icon "$work/panel-before.png" "$work/panel-after.png" || { echo "$host_label: no icon at 300"; return; }
    for button in 1 3; do click_icon "$button" && break; done || { echo "$host_label: no menu at 300"; return; }
    sleep 2
    seconds=${KEELBAR_LAB_CPU_SECONDS:-5}
    first=$(cpu_ticks)
    sleep "$seconds"
    last=$(cpu_ticks)
    printf '%s	keelbar, 300 configurations, menu open (button %s)	CPU %s %% of a core over %s s
' \
        "$host_label" "$button" "$(awk -v t=$((last - first)) -v s="$seconds" -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "%.2f", 100 * t / hz / s }')" "$seconds"
    close_menu_here
}

run_lab() {
    if [ "${KEELBAR_LAB_MEASURE:-0}" = 1 ]; then
        run_measure
        exit 0
    fi
    start_host_session
    quiet_minute
    shot 1-panel-before
    cp "$shots/$host_label-1-panel-before.png" "$work/panel-before.png"
    if ! start_keelbar; then
        shot 1-no-item
        flunk icon "the host's watcher never listed keelbar's item: $(registered_items)"
        tail -n 20 "$work/keelbar.log"
        summary
    fi
    sleep 3
    shot 1-icon
    find_icon "$work/panel-before.png" "$shots/$host_label-1-icon.png"
    case $? in
        0) pass "icon (registered; drawn at $icon_box, x y w h)" ;;
        1) flunk icon "registered, but the panel looks as it did before keelbar started"; summary ;;
        *) flunk icon "registered, but what changed in the panel is not an icon: $icon_box"; summary ;;
    esac
    check_click left 1
    check_click right 3
    check_switch
    check_fallback
    check_fit fit-300 300
    [ "${KEELBAR_LAB_HUGE:-0}" = 1 ] && check_fit fit-10000 10000
    summary
}
