#!/bin/sh
# How fast the tray answers its host while another process holds the switch lock: the tray on
# the demo stand-in (offscreen) with its StatusNotifierItem registered on a private session
# bus, a row clicked through its DBusMenu, and GetLayout timed every 0.1 s for ROUNDS calls,
# first with the lock free, then while `flock` holds it; the row's status is read in both.
# Then the lock is let go and the switch is seen through.
#
# Usage: bench/run-tray-lock-held.sh KEELBAR [ROUNDS]
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/bench-session.sh"
keelbar=${1:?usage: run-tray-lock-held.sh KEELBAR [ROUNDS]}
rounds=${2:-30}
python=/usr/bin/python3
needs_programs "$keelbar"
needs_tools dbus-daemon busctl flock "$python"
"$python" -c 'from gi.repository import Gio' 2>/dev/null || { echo "skipped: python3-gi is missing"; exit 77; }
private_folders tray-lock
unset WAYLAND_DISPLAY
pids=""
trap 'for p in $pids; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; rm -rf "$work"' EXIT

export DBUS_SESSION_BUS_ADDRESS="unix:path=$work/bus"
dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS" >/dev/null 2>&1 &
pids="$pids $!"
i=0; while [ ! -S "$work/bus" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i + 1)); done
"$python" "$here/../tests/nm-e2e/status-notifier-watcher.py" >"$work/watcher.out" 2>&1 &
pids="$pids $!"
mkdir -p "$XDG_CONFIG_HOME/Keelbar"
printf '[General]\nwelcomed=true\ndidSetUpLoginItem=true\n' >"$XDG_CONFIG_HOME/Keelbar/Keelbar.conf"
KEELBAR_BACKEND=demo QT_QPA_PLATFORM=offscreen "$keelbar" >"$work/tray.log" 2>&1 &
pids="$pids $!"

items() {
    busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems 2>/dev/null
}
i=0; while ! items | grep -q '"'; do sleep 0.1; i=$((i + 1)); [ $i -lt 100 ] || { echo "the tray did not register"; cat "$work/tray.log"; exit 1; }; done
service=$(items | grep -o '"[^"]*"' | head -n 1 | tr -d '"' | cut -d/ -f1)
menu=$(busctl --user get-property "$service" /StatusNotifierItem org.kde.StatusNotifierItem Menu | sed 's/^o "\(.*\)"$/\1/')

# The labels of the menu, one "id<TAB>label" a line.
labels() {
    busctl --user --json=short --timeout=5 -- call "$service" "$menu" com.canonical.dbusmenu \
        GetLayout iias 0 -1 1 label | "$python" -c '
import json, sys
for child in json.load(sys.stdin)["data"][1][2]:
    item_id, properties, _ = child["data"]
    print(item_id, properties.get("label", {}).get("data", ""), sep="\t")'
}
# Times ROUNDS GetLayout calls 0.1 s apart; prints "median max" in ms.
timed() {
    n=0
    while [ $n -lt "$rounds" ]; do
        start=$(date +%s%N)
        busctl --user --timeout=5 -- call "$service" "$menu" com.canonical.dbusmenu GetLayout \
            iias 0 -1 1 label >/dev/null || echo "no answer" >&2
        echo $((($(date +%s%N) - start) / 1000))
        sleep 0.1
        n=$((n + 1))
    done | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f %.1f", v[int((NR + 1) / 2)] / 1000, v[NR] / 1000 }'
}
row_of() { labels | awk -F '\t' -v name="$1" '$2 == name { print $1; exit }'; }
# The label that follows the row $1: its status line.
status_after() { labels | awk -F '\t' -v row="$1" 'found { print $2; exit } $1 == row { found = 1 }'; }

sleep 1
free=$(timed)
office=$(row_of Office)
[ -n "$office" ] || { echo "no row for Office:"; labels; exit 1; }

mkdir -p -m 700 "$XDG_RUNTIME_DIR/keelbar"
flock -o "$XDG_RUNTIME_DIR/keelbar/switch.lock" sleep 30 &
holder=$!
pids="$pids $holder"
sleep 0.3
busctl --user --timeout=5 -- call "$service" "$menu" com.canonical.dbusmenu Event isvu \
    "$office" clicked s "" 0 >/dev/null
held=$(timed)
kill -0 "$holder" 2>/dev/null || echo "the holder ended before it was let go" >&2
while_held=$(status_after "$office")
kill "$holder"
i=0; while ! status_after "$office" | grep -q '^Connected'; do
    sleep 0.1; i=$((i + 1)); [ $i -lt 100 ] || break
done
after=$(status_after "$office")

echo "GetLayout from the panel's side, $rounds calls 0.1 s apart, load $(load):"
echo "  switch lock free:                         median ${free% *} ms, max ${free#* } ms"
echo "  held by another process, a switch waiting: median ${held% *} ms, max ${held#* } ms"
echo "  Office's status while held: \"$while_held\"; after the holder let go: \"$after\""
