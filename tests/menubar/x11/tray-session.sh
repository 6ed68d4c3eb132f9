# Sourced by the scripts that run the tray application on a real X server: a private folder
# for everything the program and the stand-in write, Xvfb, a tray host, the application,
# its first-run welcome notice dismissed, and the windows of its icon and menu.
# The sourcing script sets `work` (an empty folder) before sourcing; processes started here
# are ended when it exits.

mkdir -p "$work/home"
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
trap 'exit 1' INT TERM HUP

fail() { echo "FAIL: $*"; exit 1; }

# Polls a condition every 50 ms for up to $1 seconds.
wait_for() {
    limit=$(($1 * 20))
    shift
    i=0
    while [ "$i" -lt "$limit" ]; do
        "$@" && return 0
        sleep 0.05
        i=$((i + 1))
    done
    return 1
}

# Whether X server process $2 holds display $1 and answers there.
owns_display() {
    [ "$(cat "/tmp/.X$1-lock" 2>/dev/null | tr -d ' \n')" = "$2" ] &&
        xwininfo -display ":$1" -root >/dev/null 2>&1
}

# Starts Xvfb (screen TRAY_SCREEN, 1024x600x24 by default) on the first free display of
# FIRST..LAST and exports DISPLAY; exits 77 when none can be started.
start_display() {
    display=""
    for n in $(seq "$1" "$2"); do
        [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
        Xvfb ":$n" -screen 0 "${TRAY_SCREEN:-1024x600x24}" -nolisten tcp >"$work/xvfb.log" 2>&1 &
        xpid=$!
        # Another script may have taken the same free number at the same moment: the display
        # is ours only when the server that holds its lock is the one started here.
        if wait_for 5 owns_display "$n" "$xpid"; then
            display=":$n"
            pids="$pids $xpid"
            break
        fi
        kill "$xpid" 2>/dev/null
    done
    [ -n "$display" ] || { echo "skipped: no X server could be started"; exit 77; }
    export DISPLAY="$display"
}

# The panel's edge and colour: TRAY_EDGE (top by default) and TRAY_TINT (0x303030).
start_tray() {
    trayer --edge "${TRAY_EDGE:-top}" --align right --widthtype request --height 24 \
        --transparent false --tint "${TRAY_TINT:-0x303030}" >"$work/trayer.log" 2>&1 &
    pids="$pids $!"
    wait_for 5 sh -c 'xwininfo -root -tree | grep -q "\"panel\""' || fail "the tray host did not start"
}

icon_window() {
    xwininfo -root -tree | awk '/"panel"/ {p=1; next} p && /"Keelbar"/ {print $1; exit}'
}
icon_present() { [ -n "$(icon_window)" ]; }

# Starts KEELBAR in the background (its pid in `app`) and waits for its tray icon; sets
# `icon` and the icon's centre `icon_x`, `icon_y`.
start_app() {
    "$1" >"$work/keelbar.log" 2>&1 &
    app=$!
    pids="$pids $app"
    wait_for 10 icon_present || { cat "$work/keelbar.log"; fail "no tray icon appeared"; }
    icon=$(icon_window)
    eval "$(xdotool getwindowgeometry --shell "$icon")"
    icon_x=$((X + WIDTH / 2))
    icon_y=$((Y + HEIGHT / 2))
}

# The first run's welcome notice comes a second after launch; it is dismissed with its
# default button, as a user would.
find_welcome() {
    for w in $(xdotool search --onlyvisible --name '^Keelbar$' 2>/dev/null); do
        width=$(xwininfo -id "$w" | awk '/Width:/ {print $2}')
        [ "$width" -gt 100 ] && { welcome=$w; return 0; }
    done
    return 1
}
dismiss_welcome() {
    welcome=""
    wait_for 5 find_welcome || fail "no welcome notice"
    xdotool windowfocus --sync "$welcome" key Return
    wait_for 5 sh -c "! xwininfo -id $welcome 2>/dev/null | grep -q 'IsViewable'" || fail "the notice stayed"
}

# Sets `menu` to the application's open menu window.
find_menu() {
    for w in $(xdotool search --onlyvisible --class keelbar 2>/dev/null); do
        [ "$w" = "$((icon))" ] && continue
        height=$(xwininfo -id "$w" | awk '/Height:/ {print $2}')
        [ "$height" -gt 120 ] && { menu=$w; return 0; }
    done
    return 1
}
menu_closed() { ! xwininfo -id "$menu" 2>/dev/null | grep -q 'IsViewable'; }
# Closes the open menu: Escape, then a click beside it.
close_menu() { xdotool key Escape mousemove 300 400 click 1; }
