# shellcheck shell=bash
# Sourced before nm-sandbox.sh by the scripts that run keelbar as an ordinary user against the
# real NetworkManager with polkit answering its checks: NetworkManager then asks polkit
# (auth-polkit=true), and once the sandbox is up, start_polkit_lab runs a polkitd of the
# sandbox's own on the private bus. The sandbox has no logind, so polkit sees the user in no
# session: the rules that set_rule puts in place stand in for an active session's default, and
# without one the user is an inactive subject, whom NetworkManager's default policy refuses.
#
# polkitd runs in a private mount namespace in which the sandbox's rules folder is bound over
# /etc/polkit-1/rules.d and the private bus is in a /run of its own (polkitd changes to its own
# user, which may not look into the sandbox's folder); the machine's own rules and actions are
# read as they are, and nothing of the machine's polkit is changed.
#
# The user is the machine's unprivileged account nobody: the bus needs an account for the uid
# (dbus-daemon resets a connection whose groups it cannot look up). `as_user COMMAND...` runs a
# command as the user in the client namespace, in a mount namespace whose /run holds the
# private bus and the user's runtime folder, /run/user/UID, which is $user_runtime on the
# sandbox's side and lasts from one command to the next; VAR=VALUE words before the command
# add to its environment.

polkitd=/usr/lib/polkit-1/polkitd
for tool in "$polkitd" pkcheck setpriv; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "SKIPPED: $tool is missing; scripts/nm-test-deps installs it"
        exit 77
    }
done
[ -d /etc/polkit-1/rules.d ] || { echo "SKIPPED: no /etc/polkit-1/rules.d to bind over"; exit 77; }
user_name=nobody
user_id=$(id -u "$user_name") && user_group=$(id -g "$user_name") ||
    { echo "SKIPPED: no account $user_name"; exit 77; }
nm_auth_polkit=true

start_polkit_lab() {
    user_runtime=$T/user-runtime
    mkdir -p "$user_runtime" && chown "$user_id:$user_group" "$user_runtime" &&
        chmod 700 "$user_runtime" || { echo "FAIL: could not make the user's runtime folder"; exit 1; }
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
        in_client dbus-send --system --print-reply --dest=org.freedesktop.DBus \
            /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner \
            string:org.freedesktop.PolicyKit1 2>/dev/null | grep -q 'boolean true'
    }
    wait_for 10 polkit_on_bus || { echo "FAIL: polkitd did not come up on the private bus"; exit 1; }
    wait_for 5 sh -c "grep -q 'Finished loading' '$T/polkitd.log'" ||
        { echo "FAIL: polkitd loaded no rules"; exit 1; }
    machine_rules=$(loaded_rules)
}

# How many times polkitd loaded its rules, and how many rules it loaded the last time.
loads() { grep -c 'Finished loading, compiling and executing' "$T/polkitd.log"; }
loaded_rules() {
    sed -n 's/.*Finished loading, compiling and executing \([0-9]*\) rules.*/\1/p' \
        "$T/polkitd.log" | tail -n 1
}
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

as_user() {
    ip netns exec "$client" unshare --mount --propagation private sh -c '
        set -e
        id=$1 group=$2 bus=$3 runtime=$4
        shift 4
        mount -t tmpfs -o mode=755 keelbar-test-user /run
        mkdir -p /run/dbus /run/user/"$id"
        mount --bind "$bus" /run/dbus
        mount --bind "$runtime" /run/user/"$id"
        exec setpriv --reuid="$id" --regid="$group" --clear-groups env -i PATH=/usr/bin:/bin \
            LANG=C.UTF-8 HOME=/run/user/"$id" XDG_RUNTIME_DIR=/run/user/"$id" \
            XDG_STATE_HOME=/run/user/"$id"/state KEELBAR_BACKEND=networkmanager \
            DBUS_SYSTEM_BUS_ADDRESS=unix:path=/run/dbus/system_bus_socket "$@"
    ' nm-polkit-user "$user_id" "$user_group" "$T/bus" "$user_runtime" "$@"
}
