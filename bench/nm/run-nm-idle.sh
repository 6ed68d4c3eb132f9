#!/bin/bash
# What an idle tray application costs NetworkManager: its CPU time and the method calls it
# is sent while each given keelbar runs as the tray application for SECONDS with 22 VPN
# profiles, next to the same time with no tray application at all, in one sandbox of the
# real-NetworkManager test.
#
# Usage: run-nm-idle.sh SECONDS KEELBAR [KEELBAR...]. Root only; needs Xvfb and dbus-monitor.

set -u
seconds=${1:?usage: run-nm-idle.sh SECONDS KEELBAR [KEELBAR...]}
shift
[ $# -gt 0 ] || { echo "usage: run-nm-idle.sh SECONDS KEELBAR [KEELBAR...]"; exit 2; }
workroot=${TMPDIR:-/tmp}/keelbar-nm-idle
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../../tests/nm-e2e/nm-sandbox.sh
. "$here/../../tests/nm-e2e/nm-sandbox.sh"
command -v Xvfb >/dev/null || skip "Xvfb is missing"
command -v dbus-monitor >/dev/null || skip "dbus-monitor is missing"

add_vpn_profiles 20

in_client Xvfb :77 -screen 0 1024x768x24 -nolisten tcp >"$T/xvfb.log" 2>&1 &
pids+=($!)
sleep 1

# Counts the method calls sent to NetworkManager while the command that follows runs.
measure() {
    local what=$1 before after calls
    shift
    record_nm_calls "$T/calls.log"
    before=$(nm_cpu_ms)
    "$@"
    after=$(nm_cpu_ms)
    stop_recording
    calls=$(grep -c '^method call' "$T/calls.log")
    printf '%-60s NetworkManager CPU %5d ms, %5d method calls in %s s\n' \
        "$what" $((after - before)) "$calls" "$seconds"
    grep '^method call' "$T/calls.log" | sed 's/.*interface=\([^ ]*\); member=\([^ ]*\).*/  \1.\2/' |
        sort | uniq -c | sort -rn | head -4
}

measure "no tray application" sleep "$seconds"
for keelbar in "$@"; do
    start_tray_app "$keelbar" :77
    # Past its start-up, which reads every profile once.
    sleep 5
    measure "$keelbar idling" sleep "$seconds"
    stop_tray_app
done
