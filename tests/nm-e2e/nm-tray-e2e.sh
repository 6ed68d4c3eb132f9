#!/bin/bash
# Runs keelbar's tray application against a real NetworkManager that switches a real OpenVPN
# tunnel, in the sandbox of nm-sandbox.sh, offscreen on a private session bus with the
# StatusNotifierWatcher of nm-tray-session.sh, and reads its StatusNotifierItem: the icon and
# tooltip follow a VPN that nmcli brings up and takes down, show a frozen NetworkManager as not
# answering and the VPN again once it answers, never show a failure that NetworkManager did not
# report through a switch clicked in the menu while it is frozen, and no longer show the VPN
# connected once NetworkManager is stopped. A VPN that nmcli takes down is told in one desktop
# notification naming it; one that nmcli brings up is not told.
#
# Usage: nm-tray-e2e.sh KEELBAR APPLICATION_ID WORK_FOLDER [CONFIGURED_TOOL]. Exits 0 when every
# check passed, 1 when one failed, 77 when the test cannot run here (not root, packages
# missing, or a keelbar built to always run a configured tool).

set -u

usage="usage: nm-tray-e2e.sh KEELBAR APPLICATION_ID WORK_FOLDER"
# shellcheck source=nm-checks.sh
. "$(dirname "$0")/nm-checks.sh"
app_id=${2:?$usage}
workroot=${3:?$usage}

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

# NetworkManager frozen (stopped, as a hang looks) with a VPN up: shown as not answering within
# the 1.5 s the tray waits for it, then connected again once it answers.
freeze_nm || fail "found no NetworkManager to freeze"
check_look 3 "$app_id-shield-unknown" \
    "NetworkManager is not answering: NetworkManager did not answer within 1.5 s" \
    "NetworkManager frozen with a VPN up"
thaw_nm
check_look 3 "$app_id-shield-connected" "$(quoted "VPN connected: $office_name")" \
    "NetworkManager let go"

# The notifications so far, without the back end's coming and going while it was frozen.
vpn_notices() { grep -v -e 'VPNs unavailable' -e 'VPNs available again' "$T/notifications.out"; }
[ -z "$(vpn_notices)" ] || fail "a VPN brought up outside the tray was told: $(vpn_notices)"
in_client nmcli --wait 60 connection down uuid "$office" >"$T/nmcli.log" 2>&1 ||
    fail "nmcli connection down: $(cat "$T/nmcli.log")"
check_look 3 "$app_id-shield" "$(quoted "VPN not connected")" "nmcli connection down"
dropped() { vpn_notices | grep -qF "$office_name disconnected"; }
if wait_for 3 dropped && sleep 1 && [ "$(vpn_notices | wc -l)" -eq 1 ]; then
    pass "the VPN taken down outside the tray: one notification, $(vpn_notices | cut -f2-5)"
else
    fail "the VPN taken down outside the tray gave the notifications \"$(vpn_notices)\""
fi

now_ms() { echo $(($(date +%s%N) / 1000000)); }
office_up() {
    in_client nmcli -t -f UUID,STATE connection show --active | grep -qx "$office:activated"
}
shown_up() { looks "$app_id-shield-connected" "" && office_up; }

# A switch from the menu while NetworkManager is frozen for $hold ms: the office's row clicked
# right after the freeze, the menu read every 0.2 s while it is frozen and for $after ms after.
# NetworkManager reports no failure, so no label may say that the connect failed (and a read
# that gets no answer cannot show it did not), and the VPN is up within 20 s of letting it go.
# Each read goes to $T/menu.log as lines of the ms since the freeze, the item's id and label.
#
# The freeze comes just before the click rather than just after it: NetworkManager gives a VPN's
# plugin 5 s to appear on the bus once it starts it, and a freeze that falls between that start
# and its seeing the plugin makes NetworkManager itself fail the VPN when let go ("timed out
# waiting for the VPN to activate"), a failure that the tray rightly shows.
hold=6000
after=5000
failed_label="Couldn’t connect"
switch_while_frozen() {
    local menu item frozen_at clicked thawed_at=0 now pacer reads offending
    local status_reads statuses seen_up
    menu=$(item_menu "$tray")
    item=$(menu_items "$tray" "$menu" |
        prefix="$office_name — " awk -F'\t' 'index($2, ENVIRON["prefix"]) == 1 { print $1; exit }')
    if [ -z "$item" ]; then
        fail "the menu has no item for $office_name: $(menu_items "$tray" "$menu" | paste -sd '|')"
        return
    fi

    freeze_nm || { fail "found no NetworkManager to freeze"; return; }
    frozen_at=$(now_ms)
    menu_click "$tray" "$menu" "$item" >"$T/click.log" 2>&1 ||
        fail "clicking the office's item: $(cat "$T/click.log")"
    clicked=$(($(now_ms) - frozen_at))
    : >"$T/menu.log"
    while :; do
        now=$(now_ms)
        if [ "$thawed_at" -eq 0 ] && [ $((now - frozen_at)) -ge "$hold" ]; then
            thaw_nm
            thawed_at=$now
        fi
        [ "$thawed_at" -ne 0 ] && [ $((now - thawed_at)) -ge "$after" ] && break
        sleep 0.2 &
        pacer=$!
        { menu_items "$tray" "$menu" || printf -- '-\t(no answer)\n'; } |
            sed "s/^/$((now - frozen_at)) /" >>"$T/menu.log"
        wait "$pacer"
    done

    reads=$(cut -d' ' -f1 "$T/menu.log" | sort -u | wc -l)
    offending=$(grep -F "$failed_label" "$T/menu.log" | head -n 1 | cut -d' ' -f1)
    # The office's status, its item's label after the name, at each read ("no row" while the
    # menu lists no configurations); each change once, in the order read, and when it first
    # said connected.
    status_reads=$(prefix="$office_name — " awk -v id="$item" -F'\t' '
        { split($1, a, " ") }
        !(a[1] in status) { order[n++] = a[1]; status[a[1]] = "no row" }
        a[2] == id { status[a[1]] = substr($2, length(ENVIRON["prefix"]) + 1) }
        END { for (i = 0; i < n; i++) print order[i] "\t" status[order[i]] }' "$T/menu.log")
    statuses=$(cut -f2 <<<"$status_reads" | sed 's/ · [0-9:]*$//' | uniq | paste -sd '>' |
        sed 's/>/ > /g')
    seen_up=$(grep -m 1 $'\tConnected' <<<"$status_reads" | cut -f1)
    if [ -n "$offending" ]; then
        fail "a freeze during a switch: the menu said \"$failed_label\" $offending ms after the" \
            "freeze (let go at $((thawed_at - frozen_at)) ms): $(grep "^$offending " "$T/menu.log" |
                cut -d' ' -f2- | tr '\t' ' ' | paste -sd '|')"
    elif grep -q '(no answer)' "$T/menu.log"; then
        fail "a freeze during a switch: the menu did not answer" \
            "$(grep -c '(no answer)' "$T/menu.log") of $reads reads"
    else
        pass "a freeze during a switch: clicked $clicked ms into the freeze, no" \
            "\"$failed_label\" in $reads reads of the menu; the office's status: $statuses"
    fi
    if wait_for $(((thawed_at + 20000 - $(now_ms)) / 1000)) shown_up; then
        [ -n "$seen_up" ] || seen_up=$(($(now_ms) - frozen_at))
        pass "a freeze during a switch: connected $((seen_up - (thawed_at - frozen_at))) ms" \
            "after letting go"
    else
        fail "a freeze during a switch: 20 s after letting go, icon $(icon)," \
            "$(in_client nmcli -t -f NAME,UUID,STATE connection show --active | paste -sd ' ')"
    fi
}
switch_while_frozen

# NetworkManager stopped while a VPN is up: the tray no longer knows that it is connected.
# The switch from the menu left the VPN up; nmcli brings it up where it did not.
: >"$T/nmcli.log"
if ! office_up && ! in_client nmcli --wait 60 connection up uuid "$office" >"$T/nmcli.log" 2>&1 ||
    ! wait_for 3 looks "$app_id-shield-connected" ""; then
    fail "the VPN did not come up again: $(cat "$T/nmcli.log"), icon $(icon)"
fi
nm_pid=$(client_process NetworkManager)
kill -TERM "$nm_pid"
check_look 3 "$app_id-shield-unknown" "NetworkManager is not running" \
    "NetworkManager stopped with a VPN up"

client_process keelbar >/dev/null || fail "the tray application is no longer running"

finish
