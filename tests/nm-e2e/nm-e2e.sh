#!/bin/bash
# Runs keelbar's command line against a real NetworkManager that switches two real OpenVPN
# tunnels, in the sandbox of nm-sandbox.sh: listing, connecting, switching over, disconnecting,
# and the menu-bar application's netlink watcher seeing the tunnel appear.
#
# Usage: nm-e2e.sh KEELBAR NETLINK_WATCH WORK_FOLDER. Exits 0 when every check passed, 1 when
# one failed, 77 when the test cannot run here (not root, packages missing).

set -u

usage="usage: nm-e2e.sh KEELBAR NETLINK_WATCH WORK_FOLDER"
keelbar=${1:?$usage}
netlink_watch=${2:?$usage}
workroot=${3:?$usage}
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

# shellcheck source=nm-sandbox.sh
. "$(dirname "$0")/nm-sandbox.sh"

for program in "$keelbar" "$netlink_watch"; do
    [ -x "$program" ] || { echo "FAIL: no executable at $program"; exit 1; }
done

kb() {
    in_client "$keelbar" "$@"
}

lists_two() {
    [ "$(kb --list | wc -l)" -eq 2 ]
}
wait_for 30 lists_two || { echo "FAIL: keelbar never listed the two VPNs"; exit 1; }

tunnel_addresses() {
    ip -n "$client" -4 -o addr show | awk '$2 ~ /^tun/ {print $4}' | cut -d/ -f1 | sort | tr '\n' ' '
}
tab=$'\t'

# --- The checks ----------------------------------------------------------------------------
listing=$(kb --list)
expected="$home_name${tab}Not connected
$office_name${tab}Not connected"
if [ "$listing" = "$expected" ]; then
    pass "--list shows both VPNs, not connected"
else
    fail "--list gave: $listing"
fi

# The menu-bar application's netlink watcher listens while the tunnel comes up.
ip netns exec "$client" "$netlink_watch" 30 >"$T/netlink-watch.out" 2>&1 &
watcher=$!
pids+=("$watcher")
watching() { grep -q '^ready$' "$T/netlink-watch.out"; }
wait_for 10 watching || fail "the netlink watcher did not start"

started=$(date +%s%N)
listing=$(kb --connect office)
status=$?
took=$((($(date +%s%N) - started) / 1000000))
office_line=$(printf '%s\n' "$listing" | grep -F "$office_name$tab")
office_address=$(printf '%s' "$office_line" | cut -f3)
if [ "$status" -eq 0 ] && [[ "$office_line" =~ ^.*${tab}Connected\ ·\ [0-9:]+${tab}198\.51\.100\.[0-9]+$ ]] &&
    [ "$(tunnel_addresses)" = "$office_address " ]; then
    pass "--connect office exits 0 with tunnel address $office_address (${took} ms)"
else
    fail "--connect office: status $status, listing: $listing, tunnels: $(tunnel_addresses)"
fi

if wait "$watcher" && grep -q '^changes [1-9]' "$T/netlink-watch.out"; then
    pass "the netlink watcher saw the tunnel come up ($(tail -n 1 "$T/netlink-watch.out"))"
else
    fail "the netlink watcher saw nothing: $(cat "$T/netlink-watch.out")"
fi

listing=$(kb --connect home)
status=$?
home_line=$(printf '%s\n' "$listing" | grep -F "$home_name$tab")
home_address=$(printf '%s' "$home_line" | cut -f3)
office_line=$(printf '%s\n' "$listing" | grep -F "$office_name$tab")
if [ "$status" -eq 0 ] && [[ "$home_line" =~ ${tab}203\.0\.113\.[0-9]+$ ]] &&
    [ "$office_line" = "$office_name${tab}Not connected" ] &&
    [ "$(tunnel_addresses)" = "$home_address " ]; then
    pass "--connect home switches over: office down, home up with $home_address"
else
    fail "--connect home: status $status, listing: $listing, tunnels: $(tunnel_addresses)"
fi

listing=$(kb --disconnect home)
status=$?
no_tunnel() { [ -z "$(tunnel_addresses)" ]; }
if [ "$status" -eq 0 ] && [ "$listing" = "$expected" ] && wait_for 10 no_tunnel; then
    pass "--disconnect home brings it down"
else
    fail "--disconnect home: status $status, listing: $listing, tunnels: $(tunnel_addresses)"
fi

listing=$(kb --disconnect home)
status=$?
if [ "$status" -eq 0 ] && [ "$listing" = "$expected" ]; then
    pass "--disconnect of a VPN that is down changes nothing"
else
    fail "--disconnect home again: status $status, listing: $listing"
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
