#!/usr/bin/env bash
# The tray on a Wayland desktop (a headless sway) where Qt lacks its Wayland platform plugin,
# as where qt6-wayland is not installed: Qt's own plugin folder is replaced, in a private mount
# namespace, by a copy without the Wayland plugins, so that Keelbar and Qt see the same folder.
# The environment alone cannot hide it: Qt searches its own folder after those it is given.
# With DISPLAY answering (an Xvfb) the tray runs on X11, claims its name on the session bus and
# keeps running; without it the start ends with status 1 and one line naming the package, never
# with Qt's abort (134). With the plugin and no StatusNotifierItem watcher, a start on Wayland
# says once that the desktop shows no tray icons.
# Usage: tray_without_wayland_plugin.sh KEELBAR BUILD_DIR QT_PLUGIN_FOLDER BUS_NAME.
# Exits 77 where root, sway, Xvfb or dbus-daemon are missing.
set -u
keelbar=$1
build=$2
platforms=$3/platforms
bus_name=$4

skip() {
    echo "skipped: $*"
    exit 77
}
[ "$(id -u)" = 0 ] || skip "hiding Qt's plugin needs root (a private mount namespace)"
for tool in unshare mount setpriv sway Xvfb dbus-daemon dbus-send; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
[ -f "$platforms/libqxcb.so" ] || skip "Qt's xcb plugin is not in $platforms"
user=nobody
group=$(id -gn "$user" 2>/dev/null) || skip "no user $user to run the desktop as"

work=$(mktemp -d "${TMPDIR:-/tmp}/keelbar-no-wayland-plugin.XXXXXX")
chmod 755 "$work"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Polls a condition every 100 ms for up to $1 seconds.
wait_for() {
    local limit=$(($1 * 10)) i=0
    shift
    while [ "$i" -lt "$limit" ]; do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

# The program as installed, where the desktop's user can read it.
stage=$work/stage
mkdir -p "$stage/bin" "$stage/lib" "$stage/libexec" "$stage/share"
if ! cp "$keelbar" "$stage/bin/" || ! cp -r "$build/lib/keelbar" "$stage/lib/" ||
    ! cp -r "$build/libexec/keelbar" "$stage/libexec/" || ! cp -r "$build/share/." "$stage/share/"; then
    echo "FAIL: the build tree lacks the module, stand-in or data"
    exit 1
fi
chmod -R a+rX "$stage"

# Qt's platform plugins without the Wayland ones.
mkdir "$work/platforms"
for plugin in "$platforms"/*.so; do
    case $(basename "$plugin") in libqwayland-*) ;; *) cp "$plugin" "$work/platforms/" ;; esac
done

runtime=$work/runtime
install -d -m 700 -o "$user" -g "$group" "$runtime" "$work/home"
# Runs a command as the desktop's user in place of the calling subshell (a background job or
# a pipeline's part), so that the job's PID is the command's.
as_user() {
    exec setpriv --reuid="$user" --regid="$group" --clear-groups env -i PATH=/usr/bin:/bin \
        HOME="$work/home" XDG_RUNTIME_DIR="$runtime" "$@"
}

printf 'output HEADLESS-1 resolution 1024x768\nxwayland disable\n' >"$work/sway.conf"
chmod 644 "$work/sway.conf"
as_user WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
    sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
pids+=($!)
wayland_socket() { find "$runtime" -maxdepth 1 -type s -name 'wayland-*' -printf '%f\n' | head -1; }
has_wayland() { [ -n "$(wayland_socket)" ]; }
wait_for 15 has_wayland || { cat "$work/sway.log"; fail "sway did not start"; exit 1; }
wayland=$(wayland_socket)

Xvfb -displayfd 3 -nolisten tcp -ac -screen 0 1024x768x24 >"$work/xvfb.log" 2>&1 3>"$work/display" &
pids+=($!)
wait_for 10 test -s "$work/display" || { cat "$work/xvfb.log"; fail "Xvfb did not start"; exit 1; }
display=:$(head -1 "$work/display")

as_user dbus-daemon --session --nofork --address="unix:path=$runtime/bus" >"$work/bus.log" 2>&1 &
pids+=($!)
wait_for 10 test -S "$runtime/bus" || { cat "$work/bus.log"; fail "no session bus"; exit 1; }
session=DBUS_SESSION_BUS_ADDRESS=unix:path=$runtime/bus
on_bus() {
    as_user "$session" dbus-send --session --print-reply --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.ListNames | grep -q "\"$bus_name\""
}
off_bus() { ! on_bus; }

# Keelbar as the desktop's user in place of the calling (sub)shell, so that its PID is the
# program's; with Qt's folder hidden where $1 is "hidden".
tray() {
    local hide=()
    # shellcheck disable=SC2016 # the inner shell expands them
    [ "$1" = hidden ] && hide=(unshare --mount --propagation private sh -c
        'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$work/platforms" "$platforms")
    shift
    exec "${hide[@]}" setpriv --reuid="$user" --regid="$group" --clear-groups env -i \
        PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$runtime" KEELBAR_BACKEND=demo \
        "$@" "$stage/bin/keelbar"
}
no_tray_line="this desktop shows no tray icons"

# Without DISPLAY: one line, status 1, well before any time-out.
(tray hidden "WAYLAND_DISPLAY=$wayland") >"$work/out" 2>"$work/err"
status=$?
if [ "$status" != 1 ] || [ "$(wc -l <"$work/err")" != 1 ] || [ -s "$work/out" ] ||
    ! grep -q 'install qt6-wayland' "$work/err"; then
    fail "Wayland alone without the plugin: status $status: $(cat "$work/err")"
else
    echo "ok: Wayland alone without the plugin: status 1, $(cat "$work/err")"
fi

# With DISPLAY: on X11 through the toolkit, the tray running and on the bus.
tray hidden "WAYLAND_DISPLAY=$wayland" "DISPLAY=$display" "$session" >"$work/x11.out" 2>"$work/x11.err" &
x11_tray=$!
pids+=("$x11_tray")
if ! wait_for 20 on_bus; then
    fail "on X11 the tray did not claim $bus_name: $(cat "$work/x11.err")"
elif ! wait_for 10 grep -q "$no_tray_line" "$work/x11.err"; then
    fail "on X11 without any tray nothing was said: $(cat "$work/x11.err")"
else
    sleep 1
    if ! kill -0 "$x11_tray" 2>/dev/null; then
        wait "$x11_tray"
        fail "the tray on X11 ended with status $?: $(cat "$work/x11.err")"
    elif grep -q 'Could not find the Qt platform plugin' "$work/x11.err" ||
        ! grep -q 'runs through XWayland' "$work/x11.err"; then
        fail "the tray did not say it runs on X11 or Qt tried Wayland: $(cat "$work/x11.err")"
    else
        echo "ok: with DISPLAY the tray runs on X11: $(head -1 "$work/x11.err")"
    fi
    kill "$x11_tray"
    wait "$x11_tray"
    status=$?
    [ "$status" = 134 ] && fail "the tray on X11 aborted"
fi
wait_for 10 off_bus

# With the plugin and no watcher on the bus: said once on standard error.
if [ -f "$platforms/libqwayland-generic.so" ]; then
    tray shown "WAYLAND_DISPLAY=$wayland" "$session" >"$work/wl.out" 2>"$work/wl.err" &
    wayland_tray=$!
    pids+=("$wayland_tray")
    if ! wait_for 20 on_bus || ! wait_for 10 grep -q "$no_tray_line" "$work/wl.err"; then
        fail "on Wayland without a watcher nothing was said: $(cat "$work/wl.err")"
    else
        sleep 1
        if [ "$(grep -c "$no_tray_line" "$work/wl.err")" != 1 ] || ! kill -0 "$wayland_tray"; then
            fail "on Wayland the line came more than once or the tray ended: $(cat "$work/wl.err")"
        else
            echo "ok: on Wayland without a watcher: $(grep "$no_tray_line" "$work/wl.err")"
        fi
    fi
    kill "$wayland_tray" 2>/dev/null
    wait "$wayland_tray" 2>/dev/null
else
    echo "skipped: Qt's Wayland plugin is not installed here, so the tray cannot run on Wayland"
fi

echo "$failures failed"
[ "$failures" = 0 ]
