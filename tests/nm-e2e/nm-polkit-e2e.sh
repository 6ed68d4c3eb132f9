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
#   without the rule, --disconnect of a tunnel that root brought up: refused in the same words.
#
# Where it refuses, polkit's own answer (pkcheck's, for a process of the user's) is that it
# would allow only after authentication, and NetworkManager, with no agent to ask, answers
# PermissionDenied, which the check records from the bus.
#
# polkitd runs in a private mount namespace in which the sandbox's rules folder is bound over
# /etc/polkit-1/rules.d and the private bus is in a /run of its own (polkitd changes to its
# own user, which may not look into the sandbox's folder); the machine's own rules and actions
# are read as they are, and nothing of the machine's polkit is changed. The user is a uid of no account, in a private mount
# namespace with a /run of its own, where the private bus and its runtime folder are.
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

polkitd=/usr/lib/polkit-1/polkitd
for tool in "$polkitd" pkcheck setpriv nmcli dbus-monitor dbus-send; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "SKIPPED: $tool is missing; scripts/nm-test-deps installs it"
        exit 77
    }
done
[ -d /etc/polkit-1/rules.d ] || { echo "SKIPPED: no /etc/polkit-1/rules.d to bind over"; exit 77; }

nm_auth_polkit=true
# shellcheck source=nm-sandbox.sh
. "$here/nm-sandbox.sh"
[ -x "$keelbar" ] || { echo "FAIL: no executable at $keelbar"; exit 1; }

# --- The user: nobody, whose processes nothing else of the sandbox runs -----------------------
# The bus needs an account for the uid (dbus-daemon resets a connection whose groups it cannot
# look up), so the user is the machine's own unprivileged account, with a runtime folder of
# the sandbox's own.
user_name=nobody
user_id=$(id -u "$user_name") && user_group=$(id -g "$user_name") ||
    { echo "SKIPPED: no account $user_name"; exit 77; }

# --- polkitd, with the sandbox's rules folder ------------------------------------------------
rules=$T/polkit/rules.d
mkdir -p "$rules" && chmod 755 "$T/polkit" "$rules"
ip netns exec "$client" unshare --mount --propagation private sh -c '
    set -e
    mount --bind "$1" /etc/polkit-1/rules.d
    mount -t tmpfs -o mode=755 keelbar-test-polkit /run
    mkdir /run/dbus
    mount --bind "$2" /run/dbus
    exec env DBUS_SYSTEM_BUS_ADDRESS=unix:path=/run/dbus/system_bus_socket "$3"
' nm-polkit "$rules" "$T/bus" "$polkitd" >"$T/polkitd.log" 2>&1 &
pids+=($!)
polkit_on_bus() {
    in_client dbus-send --system --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.freedesktop.PolicyKit1 2>/dev/null |
        grep -q 'boolean true'
}
wait_for 10 polkit_on_bus || { echo "FAIL: polkitd did not come up on the private bus"; exit 1; }

# How many times polkitd loaded its rules, and how many rules it loaded the last time.
loads() { grep -c 'Finished loading, compiling and executing' "$T/polkitd.log"; }
loaded_rules() {
    sed -n 's/.*Finished loading, compiling and executing \([0-9]*\) rules.*/\1/p' \
        "$T/polkitd.log" | tail -n 1
}
wait_for 5 sh -c "grep -q 'Finished loading' '$T/polkitd.log'" ||
    { echo "FAIL: polkitd loaded no rules"; exit 1; }
machine_rules=$(loaded_rules)
# Puts the rule $1 (a JavaScript function's body of action and subject; none when empty) in
# the rules folder, and waits for polkitd to have loaded it (or the folder without it) anew.
set_rule() {
    local before want=$machine_rules
    before=$(loads)
    rm -f "$rules/50-keelbar-test.rules"
    # Written beside the folder and moved in, so that polkitd never reads half of it.
    if [ -n "$1" ]; then
        printf 'polkit.addRule(function(action, subject) {\n%s\n});\n' "$1" >"$T/polkit/next" &&
            mv "$T/polkit/next" "$rules/50-keelbar-test.rules" || return 1
        want=$((machine_rules + 1))
    fi
    reloaded() { [ "$(loads)" -gt "$before" ] && [ "$(loaded_rules)" = "$want" ]; }
    wait_for 5 reloaded
}
nm_action='action.id.indexOf("org.freedesktop.NetworkManager.") == 0 && subject.user == "'$user_name'"'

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

# --- The user's commands -----------------------------------------------------------------------
# Runs the command that follows as the user, in the client namespace, in a mount namespace
# whose /run holds the private bus and the user's own runtime and state folders.
as_user() {
    ip netns exec "$client" unshare --mount --propagation private sh -c '
        set -e
        id=$1 group=$2 bus=$3
        shift 3
        mount -t tmpfs -o mode=755 keelbar-test-user /run
        mkdir -p /run/dbus /run/user/"$id"
        mount --bind "$bus" /run/dbus
        chown "$id:$group" /run/user/"$id"
        chmod 700 /run/user/"$id"
        exec setpriv --reuid="$id" --regid="$group" --clear-groups env -i PATH=/usr/bin:/bin \
            LANG=C.UTF-8 HOME=/run/user/"$id" XDG_RUNTIME_DIR=/run/user/"$id" \
            XDG_STATE_HOME=/run/user/"$id"/state KEELBAR_BACKEND=networkmanager \
            DBUS_SYSTEM_BUS_ADDRESS=unix:path=/run/dbus/system_bus_socket "$@"
    ' nm-polkit-user "$user_id" "$user_group" "$T/bus" "$@"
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
