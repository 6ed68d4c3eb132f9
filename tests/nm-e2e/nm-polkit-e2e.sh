#!/bin/bash
# Runs keelbar's command line as an ordinary user against the real NetworkManager, in the
# sandbox of nm-sandbox.sh, with NetworkManager asking polkit (its auth-polkit=true) and a
# polkitd of the sandbox's own answering on the private bus. The sandbox has no logind, so
# polkit sees the user in no session: its rules here stand in for an active session's default.
#
#   with a rule that grants NetworkManager's actions to the user: --connect and --disconnect
#       switch without a prompt;
#   without it (the user is then no active subject, and NetworkManager's defaults ask for an
#       administrator): --connect fails at once, saying that the user may not control network
#       connections;
#   with a rule that asks the user to authenticate, and no agent to ask: the same failure, at
#       once, not a wait;
#   with that rule and polkit's text agent asking: the command waits while the prompt is up,
#       and fails in the same words at once when the person cancels it;
#   without the rule, --disconnect of a tunnel that root brought up: refused in the same words.
#
# Where it refuses, polkit's own answer (pkcheck's, for a process of the user's) is that it
# would allow only after authentication, and NetworkManager, with no agent to ask, answers
# PermissionDenied, which the check records from the bus.
#
# The user, polkitd and its rules are those of nm-polkit-lab.sh.
#
# Usage: nm-polkit-e2e.sh KEELBAR WORK_FOLDER [CONFIGURED_TOOL]. Exits 0 when every check
# passed, 1 when one failed, 77 when the test cannot run here (not root, packages missing, or a
# keelbar built to always run a configured tool).

set -u

usage="usage: nm-polkit-e2e.sh KEELBAR WORK_FOLDER"
here=$(cd "$(dirname "$0")" && pwd)
# nm-checks.sh finds the configured tool fourth, where the other scripts pass it.
# shellcheck source=nm-checks.sh
. "$here/nm-checks.sh" "${1:-}" "" "" "${3:-}"
workroot=${2:?$usage}

# shellcheck source=nm-polkit-lab.sh
. "$here/nm-polkit-lab.sh"
for tool in nmcli dbus-monitor dbus-send; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "SKIPPED: $tool is missing; scripts/nm-test-deps installs it"
        exit 77
    }
done
# shellcheck source=nm-sandbox.sh
. "$here/nm-sandbox.sh"
[ -x "$keelbar" ] || { echo "FAIL: no executable at $keelbar"; exit 1; }

start_polkit_lab

# NetworkManager's error replies, for what it answered a refused call.
in_client dbus-monitor --system "type='error',sender='org.freedesktop.NetworkManager'" \
    >"$T/errors.log" 2>&1 &
pids+=($!)
sleep 0.5
# The last of NetworkManager's errors after the line $1 of errors.log, as NAME: "TEXT".
nm_error_since() {
    tail -n +"$(($1 + 1))" "$T/errors.log" | awk '
        /^error/ { match($0, /error_name=[^ ]*/); name = substr($0, RSTART + 11, RLENGTH - 11) }
        /^ *string / && name != "" { sub(/^ *string /, ""); last = name ": " $0; name = "" }
        END { print last }'
}

# polkit's own answer for a process of the user's to NetworkManager's network control, as
# pkcheck words it: its status (0 yes, 1 no, 2 only after authentication) and what it said.
polkit_answer() {
    local job pid said status
    # The process says its own id: the job is the shell that runs as_user.
    as_user sh -c 'echo $$ && exec sleep 10' >"$T/user-process" &
    job=$!
    wait_for 5 test -s "$T/user-process"
    pid=$(cat "$T/user-process")
    said=$(in_client pkcheck --action-id org.freedesktop.NetworkManager.network-control \
        --process "$pid" 2>&1)
    status=$?
    kill "$pid" 2>/dev/null
    wait "$job" 2>/dev/null
    printf '%s %s\n' "$status" "$(printf '%s' "$said" | paste -sd ' ')"
}

tunnel_addresses() {
    ip -n "$client" -4 -o addr show | awk '$2 ~ /^tun/ {print $4}' | cut -d/ -f1 | tr '\n' ' '
}
no_tunnel() { [ -z "$(tunnel_addresses)" ]; }
office_tunnel() { [[ "$(tunnel_addresses)" =~ ^198\.51\.100\.[0-9]+\ $ ]]; }
said() { paste -sd '|' "$1"; }

# Runs keelbar's --connect Office as the user, its output in $T/$1.out and .err, its status
# in `status` and how long it took in `took` (milliseconds).
user_connect() {
    local started
    started=$(date +%s%N)
    as_user "$keelbar" --connect Office </dev/null >"$T/$1.out" 2>"$T/$1.err"
    status=$?
    took=$((($(date +%s%N) - started) / 1000000))
}

# --- With the rule: no prompt, connected and disconnected ---------------------------------
set_rule "if ($nm_action) return polkit.Result.YES;" ||
    fail "polkitd did not load the rule that grants NetworkManager's actions"
user_connect granted
if [ "$status" -eq 0 ] && wait_for 10 office_tunnel; then
    pass "--connect as $user_name with the rule connects in $took ms: $(tunnel_addresses)"
else
    fail "--connect as $user_name with the rule: status $status, tunnels" \
        "$(tunnel_addresses): $(said "$T/granted.out") $(said "$T/granted.err")"
fi
as_user "$keelbar" --disconnect Office </dev/null >"$T/granted-down.out" 2>"$T/granted-down.err"
status=$?
if [ "$status" -eq 0 ] && wait_for 10 no_tunnel; then
    pass "--disconnect as $user_name with the rule takes the tunnel down"
else
    fail "--disconnect as $user_name with the rule: status $status, tunnels" \
        "$(tunnel_addresses): $(said "$T/granted-down.err")"
    in_client nmcli connection down "$office_name" >/dev/null 2>&1
fi

# --- Without a rule that grants, or with one that asks for a password no one can give -----
# NetworkManager's answer is heard by nmcli as the same user; keelbar fails at once in words
# of its own, and no tunnel comes up.
not_authorised="not authorised to control network connections"
while IFS='|' read -r what want_polkit rule <&3; do
    set_rule "$rule" || fail "polkitd did not load the rules $what"
    polkit_said=$(polkit_answer)
    [ "${polkit_said%% *}" = "$want_polkit" ] ||
        fail "polkit's answer $what: $polkit_said, not status $want_polkit"
    as_user nmcli connection up "$office_name" </dev/null >"$T/nmcli.log" 2>&1
    nm_said=$(said "$T/nmcli.log")
    before=$(wc -l <"$T/errors.log")
    user_connect refused
    answered=$(nm_error_since "$before")
    if [ "$status" -eq 1 ] && [ "$took" -lt 1000 ] &&
        grep -qF "$not_authorised" "$T/refused.err" && no_tunnel &&
        [[ $answered == org.freedesktop.NetworkManager.PermissionDenied:* ]]; then
        pass "--connect as $user_name $what fails in $took ms: $(said "$T/refused.err")" \
            "(polkit: $polkit_said; NetworkManager answered $answered; nmcli: $nm_said)"
    else
        fail "--connect as $user_name $what: status $status after $took ms, tunnels" \
            "$(tunnel_addresses): $(said "$T/refused.out") $(said "$T/refused.err")" \
            "(NetworkManager answered $answered; nmcli: $nm_said)"
    fi
    wait_for 10 no_tunnel || in_client nmcli connection down "$office_name" >/dev/null 2>&1
done 3<<EOF
without the rule|2|
with a rule that asks to authenticate and no agent|2|if ($nm_action) return polkit.Result.AUTH_SELF;
EOF

# --- With a rule that asks to authenticate, and an agent that asks --------------------------
# polkit's text agent, registered for the command's process before it calls, shows its
# password prompt; the command waits while it is up, and fails at once when the person presses
# Ctrl-C at it, in the same words, not after a timeout.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
set_rule "if ($nm_action) return polkit.Result.AUTH_SELF;" ||
    fail "polkitd did not load the rule that asks to authenticate"
mkfifo "$user_runtime/go" && chown "$user_id:$user_group" "$user_runtime/go"
# The command's shell says its id, which the command then keeps, and waits for the agent.
as_user sh -c 'echo $$ && read -r go <"$XDG_RUNTIME_DIR/go" && exec "$0" --connect Office' \
    "$keelbar" </dev/null >"$T/prompted.out" 2>"$T/prompted.err" &
job=$!
wait_for 5 test -s "$T/prompted.out"
in_client /usr/bin/python3 "$here/polkit-agent-cancel.py" 20 2 "$(head -n 1 "$T/prompted.out")" \
    >"$T/agent.out" 2>"$T/agent.log" &
agent=$!
if wait_for 5 grep -q '^registered' "$T/agent.out"; then
    echo go >"$user_runtime/go"
    wait "$job"
    status=$?
    ended=$(now_ms)
    wait "$agent"
    asked=$(sed -n 's/^asked //p' "$T/agent.out")
    cancelled=$(sed -n 's/^cancelled //p' "$T/agent.out")
    if [ -n "$asked" ] && [ -n "$cancelled" ] && [ "$status" -eq 1 ] &&
        [ "$ended" -ge "$cancelled" ] && [ $((ended - cancelled)) -lt 1000 ] &&
        grep -qF "$not_authorised" "$T/prompted.err" && no_tunnel; then
        pass "--connect as $user_name with polkit's prompt up waits $((cancelled - asked)) ms" \
            "for it and fails $((ended - cancelled)) ms after Ctrl-C at it:" \
            "$(said "$T/prompted.err") (the agent: $(tr -d '\r' <"$T/agent.log" |
                sed 's/\x1b\[[0-9;]*m//g' | grep -v '^$' | paste -sd '|'))"
    else
        fail "--connect as $user_name with polkit's prompt: status $status, asked at" \
            "${asked:-never}, cancelled at ${cancelled:-never}, ended at $ended, tunnels" \
            "$(tunnel_addresses): $(said "$T/prompted.err") (the agent: $(said "$T/agent.log"))"
    fi
else
    fail "polkit's text agent did not register: $(said "$T/agent.log")"
    kill "$job" "$agent" 2>/dev/null
fi
wait_for 10 no_tunnel || in_client nmcli connection down "$office_name" >/dev/null 2>&1

# A tunnel that root brought up, without the rule: the user's --disconnect is refused in the
# same words and the tunnel stays.
set_rule "" || fail "polkitd did not load the rules without the rule"
in_client nmcli connection up "$office_name" >/dev/null 2>&1
wait_for 10 office_tunnel || fail "nmcli as root did not bring $office_name up"
before=$(wc -l <"$T/errors.log")
as_user "$keelbar" --disconnect Office </dev/null >"$T/refused-down.out" 2>"$T/refused-down.err"
status=$?
answered=$(nm_error_since "$before")
if [ "$status" -eq 1 ] && grep -qF "$not_authorised" "$T/refused-down.err" && office_tunnel &&
    [[ $answered == org.freedesktop.NetworkManager.PermissionDenied:* ]]; then
    pass "--disconnect as $user_name without the rule is refused: $(said "$T/refused-down.err")" \
        "(NetworkManager answered $answered)"
else
    fail "--disconnect as $user_name without the rule: status $status, tunnels" \
        "$(tunnel_addresses): $(said "$T/refused-down.err") (NetworkManager answered $answered)"
fi
in_client nmcli connection down "$office_name" >/dev/null 2>&1
wait_for 10 no_tunnel || fail "the tunnel stayed up after nmcli took it down"

finish
