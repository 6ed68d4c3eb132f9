#!/bin/sh
# The tray application on Xvfb with a tray host, against the stand-in tool, in two phases:
#
#   idle: nothing happens for IDLE_SECONDS; the CPU time the application used (its own, and
#         with the tool processes it ran) as a share of one core, and its resident memory.
#   soak: for SOAK_SECONDS the configurations are switched from the command line
#         (`keelbar --toggle`, in turn Office, Home Lab, Travel) against the same state file
#         while the application polls, and its menu is opened and closed after every switch.
#         Resident memory, open descriptors and child processes at the start and the end,
#         and once more after 40 s without switches (Qt's pooled threads, which the menu
#         starts, end after 30 s unused).
#
# A sample line is printed every 30 s: seconds, own CPU ticks, children's CPU ticks, VmRSS,
# VmHWM (kB), descriptors, children, threads.
#
# Usage: run-tray-soak.sh BUILD_FOLDER [IDLE_SECONDS [SOAK_SECONDS]] (300 and 300 by default).
# Exits 77 when no display can be made. Everything it writes stays in a temporary folder.
set -u
# The tools it needs beyond the build's; a machine that cannot install them skips below.
"$(dirname "$0")/../scripts/deps" bench tests || echo "could not install the tools of: bench tests" >&2
build=${1:?usage: run-tray-soak.sh BUILD_FOLDER [IDLE_SECONDS [SOAK_SECONDS]]}
build=$(cd "$build" && pwd) || exit 1
idle_seconds=${2:-300}
soak_seconds=${3:-300}
keelbar=$build/bin/keelbar
standin=$build/libexec/keelbar/scutil-standin
. "$(dirname "$0")/bench-session.sh"
needs_programs "$keelbar" "$standin"
needs_tools Xvfb trayer xdotool xwininfo

work=$(mktemp -d "${TMPDIR:-/tmp}/keelbar-soak.XXXXXX")
. "$(dirname "$0")/../tests/menubar/x11/tray-session.sh"

start_display 120 140
start_tray
start_app "$keelbar"
dismiss_welcome

ticks_per_second=$(getconf CLK_TCK)
# Fields 14 to 17 of /proc/PID/stat, counted after the command name in parentheses.
own_ticks() { sed 's/.*) //' "/proc/$app/stat" | awk '{print $12 + $13}'; }
children_ticks() { sed 's/.*) //' "/proc/$app/stat" | awk '{print $14 + $15}'; }
status_kb() { awk -v key="$1:" '$1 == key {print $2}' "/proc/$app/status"; }
descriptors() { find "/proc/$app/fd" -mindepth 1 -maxdepth 1 | wc -l; }
children() { cat /proc/"$app"/task/*/children 2>/dev/null | wc -w; }
threads() { status_kb Threads; }
started=$(date +%s.%N)
sample() {
    now=$(date +%s.%N)
    printf '%s\t%7.1f s\town %5s\tchildren %5s\tVmRSS %6s kB\tVmHWM %6s kB\tfd %3s\tchildren %s\tthreads %s\n' \
        "$1" "$(echo "$now - $started" | bc)" "$(own_ticks)" "$(children_ticks)" "$(status_kb VmRSS)" \
        "$(status_kb VmHWM)" "$(descriptors)" "$(children)" "$(threads)"
}
alive() { kill -0 "$app" 2>/dev/null || fail "the application ended: $(cat "$work/keelbar.log")"; }
share() { echo "scale=4; 100 * ($2 - $1) / $ticks_per_second / $3" | bc; }

# Let the launch settle before measuring.
sleep 10
alive

echo "== idle for $idle_seconds s"
sample idle-start
t0=$(date +%s.%N)
own0=$(own_ticks)
child0=$(children_ticks)
elapsed=0
while [ "$elapsed" -lt "$idle_seconds" ]; do
    step=$((idle_seconds - elapsed))
    [ "$step" -gt 30 ] && step=30
    sleep "$step"
    elapsed=$((elapsed + step))
    alive
    sample idle
done
t1=$(date +%s.%N)
own1=$(own_ticks)
child1=$(children_ticks)
span=$(echo "$t1 - $t0" | bc)
echo "idle CPU, own: $(share "$own0" "$own1" "$span") % of one core ($((own1 - own0)) ticks of 1/$ticks_per_second s in $span s)"
echo "idle CPU, with the tool's runs: $(share "$((own0 + child0))" "$((own1 + child1))" "$span") % of one core"
echo "idle resident memory: VmRSS $(status_kb VmRSS) kB, VmHWM $(status_kb VmHWM) kB"

menu=""
open_and_close_menu() {
    xdotool mousemove "$icon_x" "$icon_y" click 1
    wait_for 5 find_menu || return 1
    sleep 1
    close_menu
    wait_for 5 menu_closed
}

echo "== soak for $soak_seconds s: a switch every few seconds, the menu opened after each"
sample soak-start
start_rss=$(status_kb VmRSS)
start_fd=$(descriptors)
start_children=$(children)
switches=0
failed_switches=0
menus=0
failed_menus=0
end=$(($(date +%s) + soak_seconds))
next_sample=$(($(date +%s) + 30))
set -- Office "Home Lab" Travel
while [ "$(date +%s)" -lt "$end" ]; do
    name=$1
    shift
    set -- "$@" "$name"
    if timeout 70 "$keelbar" --toggle "$name" >/dev/null 2>&1; then
        switches=$((switches + 1))
    else
        failed_switches=$((failed_switches + 1))
    fi
    if open_and_close_menu; then menus=$((menus + 1)); else failed_menus=$((failed_menus + 1)); fi
    sleep 2
    alive
    if [ "$(date +%s)" -ge "$next_sample" ]; then
        sample soak
        next_sample=$((next_sample + 30))
    fi
done
# Let the last switch and refresh finish before the final count.
sleep 6
alive
sample soak-end
echo "switches: $switches done, $failed_switches failed; menus: $menus opened and closed, $failed_menus failed"
echo "resident memory: $start_rss kB at the start, $(status_kb VmRSS) kB at the end (peak $(status_kb VmHWM) kB)"
echo "open descriptors: $start_fd at the start, $(descriptors) at the end"
echo "child processes: $start_children at the start, $(children) at the end"
ls -l "/proc/$app/fd" | awk 'NR > 1 {print "  fd", $9, $10, $11}'
sleep 40
alive
sample settled
echo "after 40 s without switches: VmRSS $(status_kb VmRSS) kB, $(descriptors) descriptors, $(children) children, $(threads) threads"
