#!/bin/bash
# How soon the tray's icon follows NetworkManager, next to nm-applet's: in the sandbox of the
# real-NetworkManager test, keelbar's tray application (offscreen) and `nm-applet --indicator`
# (on Xvfb) show their StatusNotifierItems on one private session bus with the watcher of
# tests/nm-e2e/nm-tray-session.sh, while nmcli brings a VPN up and takes it down ROUNDS times.
# dbus-monitor stamps, on one clock, the VPN's active connection reaching activated or
# deactivated on the system bus and every NewIcon on the session bus. A switch's latency for
# each program is from NetworkManager's StateChanged to the first NewIcon after which its icon
# reads as it ends up for that switch (the watcher reads IconName at every NewIcon), so that
# the frames of a connecting animation do not count. Prints the median and max of each.
#
# Usage: run-nm-icon-latency.sh KEELBAR [ROUNDS] (20 rounds by default). Root only; needs
# dbus-monitor, and Xvfb and nm-applet for the comparison (`scripts/nm-test-deps --bench`
# installs nm-applet, the tests' package list Xvfb).

set -u
"$(dirname "$0")/../../scripts/deps" bench tests || echo "could not install the tools of: bench tests" >&2
keelbar=${1:?usage: run-nm-icon-latency.sh KEELBAR [ROUNDS]}
rounds=${2:-20}
workroot=${TMPDIR:-/tmp}/keelbar-nm-icon-latency
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../bench-session.sh
. "$here/../bench-session.sh"
# shellcheck source=../../tests/nm-e2e/nm-sandbox.sh
. "$here/../../tests/nm-e2e/nm-sandbox.sh"
# shellcheck source=../../tests/nm-e2e/nm-tray-session.sh
. "$here/../../tests/nm-e2e/nm-tray-session.sh"
for tool in nmcli dbus-monitor; do
    command -v "$tool" >/dev/null || skip "$tool is missing"
done
[ -x "$keelbar" ] || { echo "no executable at $keelbar"; exit 1; }
office=6a4e2c1b-1d2f-4a5b-9c8d-7e6f5a4b3c2d

active_state="type='signal',interface='org.freedesktop.NetworkManager.Connection.Active',member='StateChanged'"
in_client dbus-monitor --system "$active_state" >"$T/system.monitor" 2>&1 &
pids+=($!)
new_icon="type='signal',interface='org.kde.StatusNotifierItem',member='NewIcon'"
in_session dbus-monitor --session "$new_icon" >"$T/session.monitor" 2>&1 &
pids+=($!)
sleep 0.5

programs=1
start_tray_app "$keelbar" ""
if command -v nm-applet >/dev/null && command -v Xvfb >/dev/null; then
    # Xvfb picks a display that no other server holds and writes its number to descriptor 5.
    in_client Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$T/display" \
        >"$T/xvfb.log" 2>&1 &
    pids+=($!)
    wait_for 10 test -s "$T/display" || { echo "Xvfb did not start"; exit 1; }
    mkdir -p "$T/applet/home" "$T/applet/runtime" && chmod 700 "$T/applet/runtime"
    in_session env HOME="$T/applet/home" XDG_RUNTIME_DIR="$T/applet/runtime" \
        DISPLAY=":$(cat "$T/display")" GDK_BACKEND=x11 GSETTINGS_BACKEND=memory \
        nm-applet --indicator >"$T/nm-applet.log" 2>&1 &
    programs=2
else
    echo "nm-applet or Xvfb is not installed: keelbar alone"
fi
items_registered() { [ "$(grep -c '^item ' "$T/watcher.out")" -ge "$programs" ]; }
wait_for 20 items_registered || { cat "$T/watcher.out"; echo "not every item registered"; exit 1; }
# Past both programs' start-up.
sleep 3

# Each switch: when nmcli was asked, which way, and the active connection it named.
: >"$T/switches"
switch() {
    local asked output
    asked=$(date +%s.%N)
    output=$(in_client nmcli --wait 60 connection "$1" uuid "$office" 2>&1) ||
        echo "nmcli $1: $output" >&2
    echo "$asked $1 $(printf '%s' "$output" | grep -o '/org/[A-Za-z/]*/ActiveConnection/[0-9]*')" \
        >>"$T/switches"
    # Time for both icons to settle: keelbar's waits 0.3 s for NetworkManager's changes to end.
    sleep 1.5
}
for _ in $(seq "$rounds"); do
    switch up
    switch down
done
sleep 0.5

# The value of dbus-monitor's field NAME= on the current line.
field='function field(name) {
    if (!match($0, name "=[^ ;]*")) return ""
    return substr($0, RSTART + length(name) + 1, RLENGTH - length(name) - 1)
}'
# One time line: "TIME switch WAY PATH", "TIME state PATH STATE" and
# "TIME icon OWNER SERIAL NAME".
{
    sed 's/^\([^ ]*\) /\1 switch /' "$T/switches"
    awk "$field"'
         /^signal / { when = field("time"); path = field("path"); next }
         when != "" && $1 == "uint32" { print when, "state", path, $2; when = "" }' "$T/system.monitor"
    awk "$field"'
         FNR == NR { if ($1 == "icon") name[$2 " " $3] = $4; next }
         /^signal / && /member=NewIcon/ {
             key = field("sender") " " field("serial")
             if (key in name) print field("time"), "icon", key, name[key] }' \
        "$T/watcher.out" "$T/session.monitor"
} | LC_ALL=C sort -n -k1,1 >"$T/timeline"

# Each program's latency at each switch, "PROGRAM WAY MS ICON"; MS is "none" where the program
# sent no NewIcon or NetworkManager no StateChanged.
awk 'FNR == NR {
         if ($1 == "item") program[$2] = ($3 ~ /StatusNotifierItem-/) ? "keelbar" : "nm-applet"
         next
     }
     function close_switch(   o, i, last) {
         for (o in program) {
             if (!count[o] || reached == "") { print program[o], way, "none", "-"; continue }
             last = names[o, count[o]]
             for (i = 1; names[o, i] != last; i++) {}
             print program[o], way, sprintf("%.1f", (times[o, i] - reached) * 1000), last
             delete count[o]
         }
     }
     $2 == "switch" { if (way != "") close_switch(); way = $3; path = $4; reached = "" }
     $2 == "state" && $3 == path && reached == "" && $4 == (way == "up" ? 2 : 4) { reached = $1 }
     $2 == "icon" && way != "" { n = ++count[$3]; times[$3, n] = $1; names[$3, n] = $5 }
     END { if (way != "") close_switch() }' "$T/watcher.out" "$T/timeline" >"$T/latencies"

# The median and the largest of the numbers on standard input, "- -" when there are none.
median_max() {
    LC_ALL=C sort -n | awk '{a[NR] = $1}
        END { if (!NR) { print "- -"; exit }
              printf "%.1f %.1f\n", (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2, a[NR] }'
}
echo "From NetworkManager's StateChanged to the NewIcon of the icon it ends up with," \
    "$rounds rounds, load $(load):"
for program in keelbar nm-applet; do
    for way in up down; do
        awk -v p="$program" -v w="$way" '$1 == p && $2 == w' "$T/latencies" >"$T/rows"
        [ -s "$T/rows" ] || continue
        read -r median max < <(awk '$3 != "none" {print $3}' "$T/rows" | median_max)
        printf '%-9s %-4s median %6s ms, max %6s ms (%d switches, %d unmeasured; icon %s)\n' \
            "$program" "$way" "$median" "$max" "$(wc -l <"$T/rows")" "$(grep -c ' none ' "$T/rows")" \
            "$(awk '{print $4}' "$T/rows" | sort -u | paste -sd ' ')"
    done
done
