#!/usr/bin/env bash
# Another user of the same machine against a user's commands and tray, with the real keelbar
# on the demo stand-in: the user is nobody, the other user daemon (it needs root to be both).
# A runtime folder of another user's, and the user's open to all, in which the other user holds a
# switch lock and an instance lock and answers on a socket as a running tray would: each
# command says once where it keeps its lock instead and never waits on the other user's,
# three racing connects end with one VPN up, and the tray is not turned away as "already
# running" by the other user's socket.
set -uo pipefail
keelbar=$1
standin=$2
configured=$3

if [[ -n $configured && $configured != "$standin" ]]; then
    echo "keelbar was built to run $configured, not the stand-in: skipped"
    exit 77
fi
if [[ $(id -u) != 0 ]]; then
    echo "acting as two other users needs root: skipped"
    exit 77
fi
for tool in setpriv timeout /usr/bin/python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing: skipped"
        exit 77
    fi
done
if ! setpriv --reuid=nobody --regid=nogroup --clear-groups test -x "$keelbar"; then
    echo "nobody cannot run $keelbar where it was built: skipped"
    exit 77
fi

scratch=$(mktemp -d)
chmod 755 "$scratch"
planter_pid=""
tray_pid=""
cleanup() {
    for pid in $tray_pid $planter_pid; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$scratch"
}
trap cleanup EXIT

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
T=$'\t'

home=$scratch/home
state=$home/.local/state/keelbar
mkdir -m 700 "$home"
chown nobody:nogroup "$home"

# The user's runs: nothing of root's environment, the runtime folder the case gives.
# `as_user_exec` becomes the command: started in the background, its pid is the command's, so
# that the cleanup's kill reaches the tray itself.
as_user_exec() {
    local runtime=$1
    shift
    exec setpriv --reuid=nobody --regid=nogroup --clear-groups \
        env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$home" XDG_RUNTIME_DIR="$runtime" \
        KEELBAR_BACKEND=demo KEELBAR_STANDIN_STATE="$home/standin.state" "$@"
}
as_user() { (as_user_exec "$@"); }

# Polls a condition every 50 ms for up to $1 seconds.
wait_for() {
    local limit=$(($1 * 20)) i=0
    shift
    while ((i < limit)); do
        "$@" && return 0
        sleep 0.05
        i=$((i + 1))
    done
    return 1
}

# What a path is, without following it.
state_of() { stat -c '%F %U %a' "$1" 2>/dev/null || echo missing; }

as_user "$scratch" "$standin" --standin delay 0.3 >/dev/null

# --- A runtime folder of another user's.
foreign=$scratch/foreign
mkdir -m 700 "$foreign"
chown daemon:daemon "$foreign"
if ! out=$(as_user "$foreign" timeout 20 "$keelbar" --connect office 2>"$scratch/err"); then
    fail "a connect with another user's runtime folder failed: $(cat "$scratch/err")"
fi
notice="keelbar: the folder $foreign belongs to another user; the switch lock and the tray's socket are kept in $state instead"
if [[ $(cat "$scratch/err") != "$notice" ]]; then
    fail "with another user's runtime folder it said: $(cat "$scratch/err")"
else
    echo "ok: another user's runtime folder is passed over, once, saying so"
fi
if [[ $(state_of "$state/switch.lock") != "regular empty file nobody 600" ]]; then
    fail "the switch lock in the state folder is $(state_of "$state/switch.lock")"
fi
as_user "$foreign" "$keelbar" --disconnect office >/dev/null 2>&1

# --- The user's runtime folder open to all, where the other user planted Keelbar's folder: it
# holds both locks and answers on the socket as a running tray would.
open=$scratch/open
mkdir "$open"
chown nobody:nogroup "$open"
chmod 777 "$open"
planted=$open/keelbar
setpriv --reuid=daemon --regid=daemon --clear-groups /usr/bin/python3 -c '
import fcntl, os, socket, sys
folder = sys.argv[1]
os.mkdir(folder)
os.chmod(folder, 0o777)
held = []
for name in ("switch.lock", "instance.lock"):
    fd = os.open(os.path.join(folder, name), os.O_RDWR | os.O_CREAT, 0o666)
    os.fchmod(fd, 0o666)
    fcntl.flock(fd, fcntl.LOCK_EX)
    held.append(fd)
listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
listener.bind(os.path.join(folder, "instance.socket"))
os.chmod(os.path.join(folder, "instance.socket"), 0o777)
listener.listen(8)
open(os.path.join(folder, "ready"), "w").close()
while True:
    peer, _ = listener.accept()
    if peer.recv(64):
        peer.sendall(b"ok\n")
    peer.close()
' "$planted" &
planter_pid=$!
if ! wait_for 10 test -e "$planted/ready"; then
    echo "FAIL: the other user's listener did not start"
    exit 1
fi
planted_before=$(for f in "$planted" "$planted/switch.lock" "$planted/instance.lock" \
    "$planted/instance.socket"; do state_of "$f"; done)

notice="keelbar: the folder $open is open to other users (mode 0777); the switch lock and the tray's socket are kept in $state instead"
pids=()
for name in office "home lab" travel; do
    as_user "$open" timeout 20 "$keelbar" --connect "$name" >"$scratch/race-$name" \
        2>"$scratch/race-$name.err" &
    pids+=($!)
done
statuses=()
for pid in "${pids[@]}"; do
    wait "$pid"
    statuses+=($?)
done
final=$(as_user "$open" "$keelbar" --list 2>/dev/null)
up=$(grep -c "${T}Connected" <<<"$final")
if [[ " ${statuses[*]} " == *" 124 "* ]]; then
    fail "a connect waited on the other user's lock (statuses ${statuses[*]})"
elif [[ $up != 1 ]]; then
    fail "racing connects left $up VPNs up: $final"
else
    echo "ok: three racing connects end with one VPN up (statuses ${statuses[*]})"
fi
for name in office "home lab" travel; do
    said=$(grep -cxF "$notice" "$scratch/race-$name.err")
    if [[ $said != 1 ]]; then
        fail "the connect of $name said where its lock is $said times: $(cat "$scratch/race-$name.err")"
    fi
done
planted_after=$(for f in "$planted" "$planted/switch.lock" "$planted/instance.lock" \
    "$planted/instance.socket"; do state_of "$f"; done)
if [[ $planted_after != "$planted_before" ]]; then
    fail "the other user's files changed: $planted_before / $planted_after"
fi

# The tray is not turned away by the other user's socket: it runs, and listens in the state
# folder, where a later start of the user's finds it.
if [[ -x $(dirname "$keelbar")/../lib/keelbar/keelbar-menubar.so ]]; then
    as_user_exec "$open" QT_QPA_PLATFORM=offscreen "$keelbar" >"$scratch/tray.out" 2>&1 &
    tray_pid=$!
    if ! wait_for 15 test -S "$state/instance.socket"; then
        fail "the tray did not listen in $state: $(cat "$scratch/tray.out")"
    elif ! kill -0 "$tray_pid" 2>/dev/null; then
        fail "the tray ended: $(cat "$scratch/tray.out")"
    else
        echo "ok: the other user's socket does not make the tray think it runs already"
        later=$(as_user "$open" QT_QPA_PLATFORM=offscreen timeout 20 "$keelbar" 2>&1)
        status=$?
        if [[ $status != 0 || $later != *"Keelbar is already running"* ]]; then
            fail "a later start said $status: $later"
        else
            echo "ok: a later start of the user's hands over to the user's own tray"
        fi
    fi
else
    echo "the tray module is not built: its case skipped"
fi

echo "$failures failed"
[[ $failures == 0 ]]
