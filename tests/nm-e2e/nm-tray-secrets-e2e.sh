#!/bin/bash
# Runs keelbar's tray application as an ordinary user, with NetworkManager asking the polkitd
# of nm-polkit-lab.sh (whose rule grants the user NetworkManager's actions, as an active
# session's default does), on a real X server (Xvfb, started in the sandbox's client namespace
# and listening on no TCP port) with the user's private session bus, StatusNotifierWatcher and
# notification server of nm-tray-session.sh, and connects "$otp_name", the VPN of
# nm-sandbox.sh that asks for a password at every connect, as a person would: its item clicked
# in the tray's menu brings up keelbar's password window; the right password typed into it
# connects; a wrong one is refused by the server, NetworkManager's plugin asks again in a second
# window, and Cancel there fails the switch at once, with NetworkManager's reason in a disabled
# line under the VPN's item and in one notification; Cancel in the first window fails it the
# same way. The user's `keelbar --connect`, run with no terminal while the tray runs, is answered
# by the tray's window and connects once the password is typed there. Without the rule, polkit
# refuses the user, and a click fails at once with the reason in the menu. Nothing of either
# password is then in a process's arguments or environment, nor in any file. Screenshots of each
# window go to WORK_FOLDER as tray-secret-*.png.
#
# Usage: nm-tray-secrets-e2e.sh KEELBAR APPLICATION_ID WORK_FOLDER [CONFIGURED_TOOL]. Exits 0
# when every check passed, 1 when one failed, 77 when the test cannot run here (not root,
# packages missing, or a keelbar built to always run a configured tool).

set -u

usage="usage: nm-tray-secrets-e2e.sh KEELBAR APPLICATION_ID WORK_FOLDER"
# shellcheck source=nm-checks.sh
. "$(dirname "$0")/nm-checks.sh"
app_id=${2:?$usage}
workroot=${3:?$usage}

here=$(cd "$(dirname "$0")" && pwd)
for tool in Xvfb xdotool import nmcli; do
    command -v "$tool" >/dev/null || skip "$tool is missing; scripts/nm-test-deps installs it"
done
# shellcheck source=nm-polkit-lab.sh
. "$here/nm-polkit-lab.sh"
# shellcheck source=nm-sandbox.sh
. "$here/nm-sandbox.sh"
start_polkit_lab
set_rule "if ($nm_action) return polkit.Result.YES;" ||
    { echo "FAIL: polkitd did not load the rule that grants NetworkManager's actions"; exit 1; }
session_user=1
# shellcheck source=nm-tray-session.sh
. "$here/nm-tray-session.sh"
[ -x "$keelbar" ] || { echo "FAIL: no executable at $keelbar"; exit 1; }

# shellcheck source=nm-secret-leaks.sh
. "$here/nm-secret-leaks.sh"
start_password_lab

# --- An X server in the client namespace ---------------------------------------------------
# Xvfb picks a free display itself and writes its number to the file on descriptor 3.
in_client Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$T/display" \
    >"$T/xvfb.log" 2>&1 &
pids+=($!)
wait_for 10 test -s "$T/display" || { echo "FAIL: Xvfb did not start"; exit 1; }
display=:$(head -n 1 "$T/display")
on_x() { in_client env DISPLAY="$display" "$@"; }

start_tray_app "$keelbar" "$display"
tray=""
registered() { tray=$(item_service 'StatusNotifierItem-'); [ -n "$tray" ]; }
wait_for 20 registered || { echo "FAIL: the tray registered no item"; exit 1; }
tray_uid=$(ps -o uid= -p "$(client_process keelbar)" | tr -d ' ')
if [ "$tray_uid" = "$user_id" ]; then
    pass "the tray runs as $user_name (uid $tray_uid)"
else
    fail "the tray runs as uid $tray_uid, not $user_name's $user_id"
fi
menu=$(item_menu "$tray")
icon() { item_property "$tray" IconName | sed 's/^s "\(.*\)"$/\1/'; }

# The menu's items as menu_items gives them, with "off" before the label of a disabled one.
menu_lines() {
    local layout
    layout=$(in_session busctl --user --json=short --timeout=2 -- call "$tray" "$menu" \
        com.canonical.dbusmenu GetLayout iias 0 -1 2 label enabled) || return 1
    printf '%s' "$layout" | PYTHONIOENCODING=utf-8 "$python" -c '
import json, sys
for child in json.load(sys.stdin)["data"][1][2]:
    item_id, properties, _ = child["data"]
    off = "" if properties.get("enabled", {}).get("data", True) else "off "
    print(item_id, off + properties.get("label", {}).get("data", ""), sep="\t")'
}
otp_item() {
    menu_items "$tray" "$menu" |
        prefix="$otp_name — " awk -F'\t' 'index($2, ENVIRON["prefix"]) == 1 { print $1; exit }'
}
# The disabled line right under the VPN's item, if there is one.
failure_line() {
    menu_lines | prefix="$otp_name — " awk -F'\t' '
        found { if (index($2, "off ") == 1) print substr($2, 5); exit }
        index($2, ENVIRON["prefix"]) == 1 { found = 1 }'
}
otp_state() {
    in_client nmcli -t -f UUID,STATE connection show --active | awk -F: -v u="$otp_uuid" \
        '$1 == u { print $2 }'
}
otp_up() { [ "$(otp_state)" = activated ]; }
otp_down() { [ -z "$(otp_state)" ]; }
failed_and_shown() { otp_down && [ -n "$(failure_line)" ]; }
notified_since() { [ "$(failed_notices)" -gt "$1" ]; }
shown_connected() { [ "$(icon)" = "$app_id-shield-connected" ]; }
failed_notices() { grep -cF "Couldn’t connect $otp_name" "$T/notifications.out"; }
now_ms() { echo $(($(date +%s%N) / 1000000)); }

# Clicks the VPN's item in the menu.
click_otp() {
    local item
    item=$(otp_item)
    [ -n "$item" ] || { fail "the menu has no item for $otp_name"; return 1; }
    menu_click "$tray" "$menu" "$item" >"$T/click.log" 2>&1 ||
        { fail "clicking $otp_name: $(cat "$T/click.log")"; return 1; }
}

# The visible password window other than $1, within 15 s, in `window`; a screenshot of the
# screen then goes to tray-secret-$2.png in the work folder.
window=""
find_window() {
    local other=$1 shot=$2 found i
    window=""
    for i in $(seq 150); do
        found=$(on_x xdotool search --onlyvisible --name "$otp_name" 2>/dev/null | grep -vx "$other" |
            head -n 1)
        [ -n "$found" ] && break
        sleep 0.1
    done
    [ -n "$found" ] || return 1
    window=$found
    sleep 0.5
    on_x import -window root "$workroot/tray-secret-$shot.png" 2>>"$T/import.log"
    echo "window $window ($(on_x xdotool getwindowname "$window")): $workroot/tray-secret-$shot.png"
}

# Presses the key $1 in the window $window, given the keyboard's focus: through the X server's
# test extension, as a keyboard would. (A key sent to a window with --window can stay held down
# in the server, repeating into the next window that gets the focus.)
press() {
    on_x xdotool windowfocus --sync "$window" >/dev/null 2>&1
    on_x xdotool key "$1"
}

# Types the password $1 into the window $window and presses Return. The password is handed to
# xdotool on a pipe, never as an argument.
type_into_window() {
    on_x xdotool windowfocus --sync "$window" >/dev/null 2>&1
    printf '%s' "$1" | on_x xdotool type --window "$window" --delay 0 --file - && press Return
}

# Presses Escape in $window, then checks that the switch failed within 2 s with a disabled
# line under the VPN's item and one notification more than $1; $2 says what was cancelled.
cancel_and_check() {
    local notices_before=$1 what=$2 cancelled took line notices
    cancelled=$(now_ms)
    press Escape
    wait_for 2 failed_and_shown
    took=$(($(now_ms) - cancelled))
    wait_for 3 notified_since "$notices_before"
    line=$(failure_line)
    sleep 1
    notices=$(($(failed_notices) - notices_before))
    if otp_down && [ "$took" -le 2000 ] && [ -n "$line" ] && [ "$notices" -eq 1 ]; then
        pass "$what: failed $took ms after the cancel, the menu's line \"$line\"," \
            "the notification $(grep -F "Couldn’t connect $otp_name" "$T/notifications.out" |
                tail -n 1 | cut -f2- | tr '\t' ' ')"
    else
        fail "$what: $took ms after the cancel, state \"$(otp_state)\", line \"$line\"," \
            "$notices notifications: $(menu_lines | paste -sd '|')"
    fi
}

# --- The right password --------------------------------------------------------------------
click_otp
if find_window none first; then
    pass "clicking $otp_name brings up keelbar's password window"
    type_into_window "$otp_password"
    if wait_for 20 otp_up && wait_for 3 shown_connected; then
        pass "the right password typed into the window connects: icon $(icon)"
    else
        fail "the right password typed: state \"$(otp_state)\", icon $(icon)"
    fi
else
    fail "clicking $otp_name brought up no window"
fi
click_otp
wait_for 10 otp_down || fail "clicking $otp_name while connected did not disconnect it"

# --- The user's command line while the tray runs ----------------------------------------------
# The command has no terminal, so its own agent passes the request on, and the tray's answers.
as_user "$keelbar" --connect "$otp_name" </dev/null >"$T/command.out" 2>"$T/command.err" &
command_job=$!
if find_window none command; then
    type_into_window "$otp_password"
    wait "$command_job"
    status=$?
    if [ "$status" -eq 0 ] && otp_up; then
        pass "keelbar --connect with no terminal, answered in the tray's window, connects:" \
            "$(paste -sd '|' "$T/command.out")"
    else
        fail "keelbar --connect answered in the tray's window: status $status, state" \
            "\"$(otp_state)\": $(paste -sd '|' "$T/command.out" "$T/command.err")"
    fi
else
    fail "keelbar --connect with the tray running brought up no window:" \
        "$(paste -sd '|' "$T/command.err")"
    kill "$command_job" 2>/dev/null
fi
as_user "$keelbar" --disconnect "$otp_name" </dev/null >/dev/null 2>&1
wait_for 10 otp_down || fail "keelbar --disconnect left $otp_name \"$(otp_state)\""

# --- A wrong password, then Cancel when asked again ----------------------------------------
refusals() { grep -c "Auth Username/Password verification failed" "$T/otp.log"; }
refused_before=$(refusals)
notices_before=$(failed_notices)
click_otp
if find_window none wrong-first; then
    first=$window
    type_into_window "$wrong_password"
    if find_window "$first" asked-again; then
        pass "a wrong password: the server refused $(($(refusals) - refused_before)) logins," \
            "a second window asks again"
        cancel_and_check "$notices_before" "Cancel in the window that asks again"
    else
        fail "a wrong password: no second window; state \"$(otp_state)\""
    fi
else
    fail "clicking $otp_name again brought up no window"
fi
wait_for 10 otp_down || fail "the VPN is still \"$(otp_state)\" after the cancel"

# --- Cancel in the first window --------------------------------------------------------------
notices_before=$(failed_notices)
click_otp
if find_window none cancel-first; then
    cancel_and_check "$notices_before" "Cancel in the first window"
else
    fail "clicking $otp_name a third time brought up no window"
fi

# --- Without the rule, polkit refuses the user --------------------------------------------------
not_authorised="not authorised to control network connections"
set_rule "" || fail "polkitd did not load the rules without the rule"
refused_and_shown() { [[ "$(failure_line)" == *"$not_authorised"* ]]; }
clicked=$(now_ms)
click_otp
if wait_for 2 refused_and_shown; then
    pass "without the rule, a click fails in $(($(now_ms) - clicked)) ms, the menu's line" \
        "\"$(failure_line)\""
else
    fail "without the rule, a click: state \"$(otp_state)\", the menu: $(menu_lines | paste -sd '|')"
fi
otp_down || fail "without the rule, $otp_name is \"$(otp_state)\""

check_no_secrets_kept
finish
