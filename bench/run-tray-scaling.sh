#!/bin/sh
# The tray's cost at 1 to 10 000 configurations (one connected), next to a minimal Qt tray
# program (keelbar_minimal_tray) started the same way on the same kind of display: Xvfb with
# trayer, a fresh X server for each program and count. For each it measures
#
#   idle CPU before any opening (IDLE_SECONDS, the 5-second polls included),
#   resident memory idle (VmRSS),
#   click to menu shown: 20 openings by a click on the icon (XTEST) until the menu's window is
#     mapped (keelbar_click_to_menu), median and slowest,
#   CPU with the menu open for 20 s, and resident memory then,
#   idle CPU after the 20 openings, over IDLE_SECONDS again.
#
# CPU is the process's own time on CPU from /proc/PID/task/*/schedstat (nanoseconds), as a
# share of one core; the tool processes the tray runs are not counted.
#
# Usage: run-tray-scaling.sh BUILD_FOLDER [IDLE_SECONDS [COUNTS]] (30 and "1 10 100 1000
# 10000" by default). Exits 77 when no display can be made. Writes only to a temporary folder.
set -u
build=${1:?usage: run-tray-scaling.sh BUILD_FOLDER [IDLE_SECONDS [COUNTS]]}
build=$(cd "$build" && pwd) || exit 1
idle_seconds=${2:-30}
counts=${3:-"1 10 100 1000 10000"}
keelbar=$build/bin/keelbar
minimal=$build/bin/keelbar_minimal_tray
clicker=$build/bin/keelbar_click_to_menu
standin=$build/libexec/keelbar/scutil-standin
. "$(dirname "$0")/bench-session.sh"
needs_programs "$keelbar" "$minimal" "$clicker" "$standin"
needs_tools Xvfb trayer xdotool xwininfo bc
session=$(cd "$(dirname "$0")/../tests/menubar/x11" && pwd)/tray-session.sh

# Each thread's time on CPU, "TID NANOSECONDS" a line, into the file $1.
snapshot() {
    for task in /proc/"$app"/task/*; do
        [ -r "$task/schedstat" ] && echo "${task##*/} $(cut -d' ' -f1 "$task/schedstat")"
    done >"$1" 2>/dev/null
}
# Nanoseconds on CPU between two snapshots: the growth of the threads seen in both, and all of
# a thread that started in between (a thread that ended in between is not counted).
cpu_between() {
    awk 'NR == FNR {before[$1] = $2; next} {sum += $2 - ($1 in before ? before[$1] : 0)}
         END {print sum + 0}' "$1" "$2"
}
rss_kb() { awk '$1 == "VmRSS:" {print $2}' "/proc/$app/status"; }
# Percent of one core between two schedstat readings SECONDS apart.
share() { echo "scale=4; 100 * $1 / 1000000000 / $2" | bc; }
megabytes() { echo "scale=1; $1 / 1024" | bc; }

# Measures one program in a session of its own; prints one result line.
measure() {
    label=$1
    program=$2
    count=$3
    work=$(mktemp -d "${TMPDIR:-/tmp}/keelbar-scaling.XXXXXX")
    (
        . "$session"
        mkdir -p "$XDG_CONFIG_HOME/Keelbar"
        # Not a first run: no welcome notice, no login item written.
        printf '[General]\nwelcomed=true\ndidSetUpLoginItem=true\n' \
            >"$XDG_CONFIG_HOME/Keelbar/Keelbar.conf"
        write_standin_state "$count" "$KEELBAR_STANDIN_STATE" first-connected
        start_display 57 69
        start_tray
        start_app "$program"
        sleep 10
        snapshot "$work/a"
        sleep "$idle_seconds"
        snapshot "$work/b"
        idle_before=$(share "$(cpu_between "$work/a" "$work/b")" "$idle_seconds")
        rss_idle=$(rss_kb)
        : >"$work/clicks"
        for _ in $(seq 1 20); do
            "$clicker" "$icon_x" "$icon_y" >>"$work/clicks" || echo 5000 >>"$work/clicks"
            sleep 0.3
            xdotool key Escape
            sleep 0.7
        done
        click=$(median <"$work/clicks")
        slowest=$(sort -n "$work/clicks" | tail -n 1)
        "$clicker" "$icon_x" "$icon_y" >/dev/null
        sleep 1
        snapshot "$work/a"
        sleep 20
        snapshot "$work/b"
        open_cpu=$(share "$(cpu_between "$work/a" "$work/b")" 20)
        rss_open=$(rss_kb)
        xdotool key Escape
        sleep 6
        snapshot "$work/a"
        sleep "$idle_seconds"
        snapshot "$work/b"
        idle_after=$(share "$(cpu_between "$work/a" "$work/b")" "$idle_seconds")
        printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$label" "$count" "$click" "$slowest" \
            "$open_cpu" "$idle_before" "$idle_after" "$(megabytes "$rss_idle")" "$(megabytes "$rss_open")"
    )
}

printf 'program\tconfigurations\tclick to menu, median ms\tslowest ms\tmenu open CPU %%\tidle CPU before %%\tidle CPU after 20 openings %%\tRSS idle MB\tRSS menu open MB\n'
echo "(load $(load))"
measure minimal "$minimal" 3
for count in $counts; do
    measure keelbar "$keelbar" "$count"
    echo "(load $(load))"
done
