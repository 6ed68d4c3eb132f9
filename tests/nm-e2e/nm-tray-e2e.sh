#!/bin/bash
# Runs keelbar's tray application against a real NetworkManager that switches a real OpenVPN
# tunnel, in the sandbox of nm-sandbox.sh, offscreen on a private session bus with the
# StatusNotifierWatcher of nm-tray-session.sh, and reads its StatusNotifierItem: the icon and
# tooltip follow a VPN that nmcli brings up and takes down, and no longer show it connected
# once NetworkManager is stopped.
#
# Usage: nm-tray-e2e.sh KEELBAR APPLICATION_ID WORK_FOLDER [CONFIGURED_TOOL]. Exits 0 when every
# check passed, 1 when one failed, 77 when the test cannot run here (not root, packages
# missing, or a keelbar built to always run a configured tool).

set -u

usage="usage: nm-tray-e2e.sh KEELBAR APPLICATION_ID WORK_FOLDER"
keelbar=${1:?$usage}
app_id=${2:?$usage}
workroot=${3:?$usage}
if [ -n "${4:-}" ]; then
    echo "SKIPPED: keelbar was built to always run $4"
    exit 77
fi
failures=0
passes=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
pass() {
    echo "ok: $*"
    passes=$((passes + 1))
}

here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=nm-sandbox.sh
. "$here/nm-sandbox.sh"
# shellcheck source=nm-tray-session.sh
. "$here/nm-tray-session.sh"
command -v nmcli >/dev/null || skip "nmcli is missing"
[ -x "$keelbar" ] || { echo "FAIL: no executable at $keelbar"; exit 1; }

office=6a4e2c1b-1d2f-4a5b-9c8d-7e6f5a4b3c2d
start_tray_app "$keelbar" ""
tray=""
registered() { tray=$(item_service 'StatusNotifierItem-'); [ -n "$tray" ]; }
wait_for 20 registered || { echo "FAIL: the tray registered no item"; exit 1; }

icon() { item_property "$tray" IconName | sed 's/^s "\(.*\)"$/\1/'; }
tooltip() { item_property "$tray" ToolTip; }
# The tooltip's text $1 as busctl prints it, in quotes.
quoted() { printf '"%s"' "${1//\"/\\\"}"; }
looks() { [ "$(icon)" = "$1" ] && tooltip | grep -qF "$2"; }

# Waits up to $1 seconds for the icon $2 with a tooltip that holds $3; $4 says what brought it.
check_look() {
    if wait_for "$1" looks "$2" "$3"; then
        pass "$4: icon $2, tooltip $(tooltip)"
    else
        fail "$4: icon $(icon), tooltip $(tooltip), after $1 s"
    fi
}

check_look 10 "$app_id-shield" "$(quoted "VPN not connected")" "at the start"

in_client nmcli --wait 60 connection up uuid "$office" >"$T/nmcli.log" 2>&1 ||
    fail "nmcli connection up: $(cat "$T/nmcli.log")"
check_look 3 "$app_id-shield-connected" "$(quoted "VPN connected: $office_name")" "nmcli connection up"

in_client nmcli --wait 60 connection down uuid "$office" >"$T/nmcli.log" 2>&1 ||
    fail "nmcli connection down: $(cat "$T/nmcli.log")"
check_look 3 "$app_id-shield" "$(quoted "VPN not connected")" "nmcli connection down"

# NetworkManager stopped while a VPN is up: the tray no longer knows that it is connected.
if ! in_client nmcli --wait 60 connection up uuid "$office" >"$T/nmcli.log" 2>&1 ||
    ! wait_for 3 looks "$app_id-shield-connected" ""; then
    fail "the VPN did not come up again: $(cat "$T/nmcli.log"), icon $(icon)"
fi
nm_pid=$(client_process NetworkManager)
kill -TERM "$nm_pid"
check_look 3 "$app_id-shield-unknown" "NetworkManager is not running" \
    "NetworkManager stopped with a VPN up"

client_process keelbar >/dev/null || fail "the tray application is no longer running"

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
