#!/bin/sh
# The stand-in's cost per run, and what it adds to the tray with its menu open, for two
# stand-ins side by side in one run (an earlier build's and this one's, say), at 1, 100 and
# 10 000 configurations (the first connected, as in run-tray-scaling.sh):
#
#   each stand-in's run of `--nc list` and of `--nc status` of the last configuration, with
#     hyperfine (RUNS runs): median wall time and mean CPU (user and system), next to
#     `cat` of the same state file and /bin/true;
#   the tray with its menu open, in a fresh Xvfb with trayer for each stand-in and count:
#     its CPU over OPEN_SECONDS, its own (/proc/PID/task/*/schedstat, nanoseconds) and its
#     tool runs' (cutime and cstime of /proc/PID/stat, ticks), as a share of one core;
#     next to keelbar_minimal_tray with its menu open for as long.
#
# The tray is the NOW build's keelbar in both sessions, given the stand-in through
# KEELBAR_BACKEND=tool and KEELBAR_SCUTIL, so only the stand-in differs.
#
# Usage: run-standin-floor.sh BEFORE_BUILD NOW_BUILD [COUNTS [RUNS [OPEN_SECONDS]]]
# ("1 100 10000", 200 and 30 by default). Exits 77 when no display can be made. Writes only to
# temporary folders.
set -u
usage="usage: run-standin-floor.sh BEFORE_BUILD NOW_BUILD [COUNTS [RUNS [OPEN_SECONDS]]]"
before=${1:?$usage}
now=${2:?$usage}
before=$(cd "$before" && pwd) || exit 1
now=$(cd "$now" && pwd) || exit 1
counts=${3:-"1 100 10000"}
runs=${4:-200}
open_seconds=${5:-30}
before_standin=$before/libexec/keelbar/scutil-standin
now_standin=$now/libexec/keelbar/scutil-standin
keelbar=$now/bin/keelbar
minimal=$now/bin/keelbar_minimal_tray
clicker=$now/bin/keelbar_click_to_menu
. "$(dirname "$0")/bench-session.sh"
needs_programs "$before_standin" "$now_standin" "$keelbar" "$minimal" "$clicker"
needs_tools hyperfine jq Xvfb trayer xdotool xwininfo bc
session=$(cd "$(dirname "$0")/../tests/menubar/x11" && pwd)/tray-session.sh
ticks_per_second=$(getconf CLK_TCK)

# Median wall time and mean user + system time of hyperfine's command INDEX, in ms.
figures() {
    jq -r --argjson i "$2" '.results[$i] |
        "\(.median * 1e6 | round / 1000) ms (CPU \((.user + .system) * 1e6 | round / 1000) ms)"' "$1"
}

echo "== runs of the stand-in alone, $runs each (load $(load))"
printf 'configurations\tbefore list\tnow list\tcat of the state\tbefore status\tnow status\t/bin/true\n'
for count in $counts; do
    private_folders standin-floor
    write_standin_state "$count" "$KEELBAR_STANDIN_STATE" first-connected
    id=$(standin_id $((count - 1)))
    "$before_standin" --nc list >"$work/before.list"
    "$now_standin" --nc list >"$work/now.list"
    cmp -s "$work/before.list" "$work/now.list" || echo "the two stand-ins list $count differently"
    hyperfine -N --style none --warmup 20 --runs "$runs" --export-json "$work/runs.json" \
        "$before_standin --nc list" "$now_standin --nc list" "cat $KEELBAR_STANDIN_STATE" \
        "$before_standin --nc status $id" "$now_standin --nc status $id" /bin/true >/dev/null 2>&1 ||
        echo "hyperfine failed at $count"
    printf '%s' "$count"
    for i in 0 1 2 3 4 5; do printf '\t%s' "$(figures "$work/runs.json" "$i")"; done
    printf '\n'
    rm -rf "$work"
    trap - EXIT
done
echo "(load $(load))"

# Each thread's time on CPU in nanoseconds, summed, then the waited-for children's ticks.
own_ns() {
    cat /proc/"$app"/task/*/schedstat 2>/dev/null | awk '{sum += $1} END {print sum + 0}'
}
children_ticks() { sed 's/.*) //' "/proc/$app/stat" | awk '{print $14 + $15}'; }
share_ns() { echo "scale=3; 100 * $1 / 1000000000 / $open_seconds" | bc; }
share_ticks() { echo "scale=3; 100 * $1 / $ticks_per_second / $open_seconds" | bc; }

# One program with its menu open in a session of its own: prints own, tool runs' and total CPU.
measure_open() {
    label=$1
    program=$2
    standin=$3
    count=$4
    work=$(mktemp -d "${TMPDIR:-/tmp}/keelbar-standin-floor.XXXXXX")
    (
        . "$session"
        mkdir -p "$XDG_CONFIG_HOME/Keelbar"
        # Not a first run: no welcome notice, no login item written.
        printf '[General]\nwelcomed=true\ndidSetUpLoginItem=true\n' \
            >"$XDG_CONFIG_HOME/Keelbar/Keelbar.conf"
        write_standin_state "$count" "$KEELBAR_STANDIN_STATE" first-connected
        export KEELBAR_BACKEND=tool KEELBAR_SCUTIL="$standin"
        start_display 57 69
        start_tray
        start_app "$program"
        sleep 5
        "$clicker" "$icon_x" "$icon_y" >/dev/null || echo "$label: the menu did not open"
        sleep 2
        own0=$(own_ns)
        children0=$(children_ticks)
        sleep "$open_seconds"
        own1=$(own_ns)
        children1=$(children_ticks)
        xdotool key Escape
        own=$(share_ns "$((own1 - own0))")
        tools=$(share_ticks "$((children1 - children0))")
        printf '%s\t%s\t%s %%\t%s %%\t%s %%\n' "$label" "$count" "$own" "$tools" \
            "$(echo "$own + $tools" | bc)"
    )
    rm -rf "$work"
}

echo "== CPU with the menu open for $open_seconds s (load $(load))"
printf 'program\tconfigurations\town\ttool runs\ttotal\n'
measure_open "minimal tray" "$minimal" "$now_standin" 3
for count in $counts; do
    measure_open "keelbar, stand-in before" "$keelbar" "$before_standin" "$count"
    measure_open "keelbar, stand-in now" "$keelbar" "$now_standin" "$count"
    echo "(load $(load))"
done
