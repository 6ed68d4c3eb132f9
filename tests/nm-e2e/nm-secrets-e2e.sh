#!/bin/bash
# Runs a VPN that asks for a password at every connect on the real NetworkManager, in the
# sandbox of nm-sandbox.sh with its password server ("$otp_name"): NetworkManager's own client
# connects it without the password, with the right one and with a wrong one, given in a file
# and typed at its prompt on a terminal, and each ends as NetworkManager reports it (its words
# in nmcli, the state and reason of the active connection and of the VPN); then nothing of
# either password is in a process's arguments or environment at any time, nor in any file of
# the sandbox, NetworkManager's private /run and /tmp among them, nor left in the folder where
# the server's check is handed what a client sent.
#
# Then keelbar's own secret agent: a connect whose standard input is no terminal fails at once
# saying that the VPN needs a password, and on a terminal the password typed at its prompt
# connects, and a wrong one fails with NetworkManager's reason.
#
# Usage: nm-secrets-e2e.sh KEELBAR WORK_FOLDER [CONFIGURED_TOOL]. Exits 0 when every check
# passed, 1 when one failed, 77 when the test cannot run here (not root, packages missing, or a
# keelbar built to always run a configured tool).

set -u

usage="usage: nm-secrets-e2e.sh KEELBAR WORK_FOLDER"
here=$(cd "$(dirname "$0")" && pwd)
# nm-checks.sh finds the configured tool fourth, where the other scripts pass it.
# shellcheck source=nm-checks.sh
. "$here/nm-checks.sh" "${1:-}" "" "" "${3:-}"
workroot=${2:?$usage}

# shellcheck source=nm-sandbox.sh
. "$here/nm-sandbox.sh"
python=/usr/bin/python3
for tool in nmcli dbus-monitor "$python"; do
    command -v "$tool" >/dev/null || skip "$tool is missing; scripts/nm-test-deps installs it"
done
[ -x "$keelbar" ] || { echo "FAIL: no executable at $keelbar"; exit 1; }

# shellcheck source=nm-secret-leaks.sh
. "$here/nm-secret-leaks.sh"
start_password_lab

# --- NetworkManager's reports on the VPN ---------------------------------------------------
in_client dbus-monitor --system \
    "type='signal',interface='org.freedesktop.NetworkManager.Connection.Active',member='StateChanged'" \
    "type='signal',interface='org.freedesktop.NetworkManager.VPN.Connection',member='VpnStateChanged'" \
    >"$T/states.log" 2>&1 &
pids+=($!)
sleep 0.5

# The last state and reason of the VPN's active connection and of the VPN itself in
# states.log after its line $1, as "active STATE REASON, vpn STATE REASON". The VPN's active
# connection is the one that also reports VPN states; the tunnel's device has one of its own.
reported_since() {
    tail -n +"$(($1 + 1))" "$T/states.log" | awk '
        /^signal/ { kind = ""; n = 0; match($0, /path=[^;]*/); path = substr($0, RSTART + 5, RLENGTH - 5) }
        /^signal/ && /member=StateChanged/ { kind = "active" }
        /^signal/ && /member=VpnStateChanged/ { kind = "vpn"; vpn = path }
        kind != "" && $1 == "uint32" {
            value[n++] = $2
            if (n == 2) last[kind, path] = value[0] " " value[1]
        }
        END { printf "active %s, vpn %s\n", last["active", vpn], last["vpn", vpn] }'
}
states_lines() { wc -l <"$T/states.log"; }
reported_is() { [ "$(reported_since "$1")" = "$2" ]; }

tunnel_addresses() {
    ip -n "$client" -4 -o addr show | awk '$2 ~ /^tun/ {print $4}' | cut -d/ -f1 | tr '\n' ' '
}
no_tunnel() { [ -z "$(tunnel_addresses)" ]; }
otp_tunnel() { [[ "$(tunnel_addresses)" =~ ^198\.18\.0\.[0-9]+\ $ ]]; }
server_refusals() { grep -c "Auth Username/Password verification failed" "$T/otp.log"; }

# --- nmcli: no password, the right one, a wrong one; typed at its prompt -------------------
# The password is handed to nmcli through a pipe of the shell's own, in no file, or typed on a
# terminal of its own by pty-answer.py, which answers a second prompt with the end of input.
nmcli_up() {
    local up=(in_client env LC_ALL=C nmcli connection up uuid "$otp_uuid")
    local typed=(in_client env LC_ALL=C "$python" "$here/pty-answer.py" 30 nmcli --ask
        connection up uuid "$otp_uuid")
    case $1 in
    none) "${up[@]}" ;;
    right) "${up[@]}" passwd-file <(printf 'vpn.secrets.password:%s\n' "$otp_password") ;;
    wrong) "${up[@]}" passwd-file <(printf 'vpn.secrets.password:%s\n' "$wrong_password") ;;
    typed-right) printf '%s\n' "$otp_password" | "${typed[@]}" ;;
    typed-wrong) printf '%s\n' "$wrong_password" | "${typed[@]}" ;;
    esac
}
# NetworkManager's states: active connection 2 activated, 4 deactivated; VPN 5 activated,
# 6 failed. Reasons: 1 none, 6 the connect timed out, 9 no secrets were given. A wrong password
# is not a failed login to NetworkManager: the OpenVPN plugin asks for the password again after
# each refusal, with its message "A password is required."; nmcli given a file answers with the
# same one until the connect times out, and someone at its prompt who gives none fails it for
# want of secrets.
# What nmcli is given | in words | its status | what it says | active and VPN state, reason
while IFS='|' read -r given what want_status want_words want_reported <&3; do
    before=$(states_lines)
    refused_before=$(server_refusals)
    started=$(date +%s%N)
    nmcli_up "$given" </dev/null >"$T/nmcli-$given.log" 2>&1
    status=$?
    took=$((($(date +%s%N) - started) / 1000000))
    said=$(hide_secrets <"$T/nmcli-$given.log" | paste -sd ' ')
    wait_for 3 reported_is "$before" "$want_reported"
    reported=$(reported_since "$before")
    refused=$(($(server_refusals) - refused_before))
    if [ "$status" -ne "$want_status" ] || ! grep -qF "$want_words" "$T/nmcli-$given.log" ||
        [ "$reported" != "$want_reported" ]; then
        fail "nmcli with $what: status $status after $took ms, NetworkManager" \
            "reported $reported, nmcli said: $said"
    elif [[ $given == *right ]] && ! otp_tunnel; then
        fail "nmcli with $what: tunnels $(tunnel_addresses)"
    elif [[ $given == *wrong ]] && [ "$refused" -eq 0 ]; then
        fail "nmcli with $what: the server refused no login"
    else
        pass "nmcli with $what: status $status after $took ms, $reported" \
            "(server refusals $refused): $want_words"
    fi
    [[ $given == *right ]] && in_client nmcli connection down uuid "$otp_uuid" >/dev/null 2>&1
    wait_for 10 no_tunnel || fail "the tunnel stayed up after nmcli with $what"
done 3<<EOF
none|no password|4|Error: Connection activation failed: No valid secrets|active 4 9, vpn 6 9
right|the right password|0|Connection successfully activated|active 2 1, vpn 5 1
wrong|a wrong password|4|Error: Connection activation failed: The connection attempt timed out|active 4 6, vpn 6 6
typed-right|the right password typed|0|Connection successfully activated|active 2 1, vpn 5 1
typed-wrong|a wrong password typed, then none|1|A password is required.|active 4 9, vpn 6 9
EOF

# --- keelbar's prompt, once its secret agent is there --------------------------------------
# Runs keelbar's command line on a terminal of its own, answering its prompt with the line on
# standard input (pty-answer.py); what the terminal showed goes to $1.log, how many prompts
# were answered to $1.prompts.
kb_on_terminal() {
    local name=$1
    shift
    in_client "$python" "$here/pty-answer.py" 30 "${kb_env[@]}" "$keelbar" "$@" \
        >"$T/$name.log" 2>"$T/$name.prompts"
}
answered() { grep -q '^prompts answered: [1-9]' "$T/$1.prompts"; }
shown() { hide_secrets <"$1" | tr -d '\r' | paste -sd '|'; }
cannot_connect="keelbar: couldn’t connect \"$otp_name\": "

started=$(date +%s%N)
kb --connect "$otp_name" </dev/null >"$T/kb-no-terminal.out" 2>"$T/kb-no-terminal.err"
status=$?
took=$((($(date +%s%N) - started) / 1000000))
if [ "$status" -eq 1 ] && [ "$took" -lt 2000 ] &&
    grep -qF "needs a password" "$T/kb-no-terminal.err" && no_tunnel; then
    pass "--connect without a terminal fails in $took ms: $(shown "$T/kb-no-terminal.err")"
else
    fail "--connect without a terminal: status $status after $took ms:" \
        "$(shown "$T/kb-no-terminal.err")"
fi

printf '%s\n' "$otp_password" | kb_on_terminal kb-right --connect "$otp_name"
status=$?
if [ "$status" -eq 0 ] && answered kb-right &&
    grep -qF "$otp_name"$'\tConnected' "$T/kb-right.log" && otp_tunnel; then
    pass "--connect on a terminal with the password typed connects: $(tunnel_addresses)"
else
    fail "--connect on a terminal with the password typed: status $status," \
        "$(cat "$T/kb-right.prompts"), tunnels $(tunnel_addresses): $(shown "$T/kb-right.log")"
fi
kb --disconnect "$otp_name" >/dev/null 2>&1
wait_for 10 no_tunnel || fail "keelbar's tunnel stayed up after --disconnect"

# The wrong password reaches the server, which refuses it; NetworkManager then asks again,
# and the prompt that follows is given the end of input.
refused_before=$(server_refusals)
started=$(date +%s%N)
printf '%s\n' "$wrong_password" | kb_on_terminal kb-wrong --connect "$otp_name"
status=$?
took=$((($(date +%s%N) - started) / 1000000))
refused=$(($(server_refusals) - refused_before))
if [ "$status" -eq 1 ] && answered kb-wrong && [ "$refused" -gt 0 ] &&
    grep -qF "$cannot_connect" "$T/kb-wrong.log" && no_tunnel; then
    pass "--connect on a terminal with a wrong password fails after $took ms," \
        "$(cat "$T/kb-wrong.prompts"), server refusals $refused:" \
        "$(grep -F "$cannot_connect" "$T/kb-wrong.log" | hide_secrets | tr -d '\r')"
else
    fail "--connect on a terminal with a wrong password: status $status after $took ms," \
        "$(cat "$T/kb-wrong.prompts"), server refusals $refused, tunnels $(tunnel_addresses):" \
        "$(shown "$T/kb-wrong.log")"
fi

# --- Nothing of the passwords anywhere ------------------------------------------------------
check_no_secrets_kept

finish
