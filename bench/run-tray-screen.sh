#!/bin/sh
# The tray's own work from a start to its icon and from a click to its menu drawn, next to the
# minimal Qt tray program (keelbar_minimal_tray) and to the tool runs the tray must make, all
# in the same run. For each number of configurations (one connected) one Xvfb with trayer;
# in each of ROUNDS rounds, taken in turn for the two programs:
#
#   start to icon: the program started by keelbar_start_to_icon, until its icon is docked and
#     until the panel's drawing settles (a fresh process each round, ended after);
#   click to menu: CLICKS clicks on the icon of a program started anew, until the menu's
#     window is mapped and until its drawing settles (keelbar_click_to_menu --painted);
#   the tool runs alone: the stand-in's `--nc list`, which the tray runs at every opening and
#     at its start, and `--nc status` of the connected configuration, which it runs at its
#     start (hyperfine, 10 runs a round), each run after the same 0.8 s pause as the clicks
#     (a run after a pause costs about 0.3 ms more here than one in a busy loop, as the tray's
#     own runs do).
#
# It prints the medians over all rounds, and the tray's own time: its median less the median
# of the tool runs it makes there (list at an opening; list and status at the start), next to
# the minimal program's median and as a multiple of it.
#
# Usage: run-tray-screen.sh BUILD_FOLDER [ROUNDS [CLICKS [COUNTS]]] (5, 10 and "3 100 10000"
# by default). Exits 77 when no display can be made. Writes only to a temporary folder.
set -u
build=${1:?usage: run-tray-screen.sh BUILD_FOLDER [ROUNDS [CLICKS [COUNTS]]]}
build=$(cd "$build" && pwd) || exit 1
rounds=${2:-5}
clicks=${3:-10}
counts=${4:-"3 100 10000"}
keelbar=$build/bin/keelbar
minimal=$build/bin/keelbar_minimal_tray
clicker=$build/bin/keelbar_click_to_menu
starter=$build/bin/keelbar_start_to_icon
standin=$build/libexec/keelbar/scutil-standin
. "$(dirname "$0")/bench-session.sh"
needs_programs "$keelbar" "$minimal" "$clicker" "$starter" "$standin"
needs_tools Xvfb trayer xdotool xwininfo hyperfine jq
session=$(cd "$(dirname "$0")/../tests/menubar/x11" && pwd)/tray-session.sh
connected_id=$(standin_id 0)
# Seconds from one click to the next, and before each of the tool's runs alone.
pause=0.8

# Column $1 of the file $2, its median.
column_median() { awk -v c="$1" '{print $c}' "$2" | median; }
# Appends the milliseconds of each of hyperfine's runs of the stand-in with ARGUMENTS to $1.
time_tool() {
    out=$1
    shift
    hyperfine -N --runs 10 --warmup 1 --prepare "sleep $pause" --export-json "$work/tool.json" \
        "$standin $*" >/dev/null 2>&1
    jq -r '.results[0].times[] * 1000' "$work/tool.json" >>"$out"
}

# One round of one program: its start, then CLICKS openings of its menu.
round() {
    name=$1
    program=$2
    "$starter" "$program" >>"$work/$name.start" || echo "5000 5000" >>"$work/$name.start"
    start_app "$program"
    sleep 2
    for _ in $(seq 1 "$clicks"); do
        "$clicker" --painted "$icon_x" "$icon_y" >>"$work/$name.click" ||
            echo "5000 5000" >>"$work/$name.click"
        sleep 0.2
        xdotool key Escape
        sleep "$(awk -v p="$pause" 'BEGIN { print p - 0.2 }')"
    done
    kill "$app"
    wait "$app" 2>/dev/null
}

printf 'configurations\tfigure\tminimal ms\tKeelbar ms\ttool runs ms\tKeelbar less tool runs ms\tover minimal\n'
for count in $counts; do
    echo "(load $(load))"
    work=$(mktemp -d "${TMPDIR:-/tmp}/keelbar-screen.XXXXXX")
    (
        . "$session"
        mkdir -p "$XDG_CONFIG_HOME/Keelbar"
        # Not a first run: no welcome notice, no login item written.
        printf '[General]\nwelcomed=true\ndidSetUpLoginItem=true\n' \
            >"$XDG_CONFIG_HOME/Keelbar/Keelbar.conf"
        write_standin_state "$count" "$KEELBAR_STANDIN_STATE" first-connected
        start_display 57 69
        start_tray
        for _ in $(seq 1 "$rounds"); do
            round minimal "$minimal"
            round keelbar "$keelbar"
            time_tool "$work/list" --nc list
            time_tool "$work/status" --nc status "$connected_id"
        done
        list=$(median <"$work/list" | awk '{ printf "%.2f", $1 }')
        status=$(median <"$work/status" | awk '{ printf "%.2f", $1 }')
        launch_tools=$(awk -v a="$list" -v b="$status" 'BEGIN { printf "%.2f", a + b }')
        report() {
            minimal_ms=$(column_median "$2" "$work/minimal.$3")
            keelbar_ms=$(column_median "$2" "$work/keelbar.$3")
            own=$(awk -v a="$keelbar_ms" -v b="$4" 'BEGIN { printf "%.2f", a - b }')
            printf '%s\t%s\t%s\t%s\t%s\t%s\t%s\n' "$count" "$1" "$minimal_ms" "$keelbar_ms" "$4" \
                "$own" "$(ratio "$own" "$minimal_ms")"
        }
        report "start to icon docked" 1 start "$launch_tools"
        report "start to icon drawn" 2 start "$launch_tools"
        report "click to menu mapped" 1 click "$list"
        report "click to menu drawn" 2 click "$list"
    )
done
echo "(load $(load))"
