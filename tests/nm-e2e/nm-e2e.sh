#!/bin/bash
# Runs keelbar's command line against a real NetworkManager that switches two real OpenVPN
# tunnels, in the sandbox of nm-sandbox.sh: listing, connecting, switching over, disconnecting,
# the menu-bar application's netlink watcher seeing the tunnel appear, the connected time a
# later run shows, a profile NetworkManager refuses, NetworkManager pausing during a connect,
# and NetworkManager stopped.
#
# Usage: nm-e2e.sh KEELBAR NETLINK_WATCH WORK_FOLDER [CONFIGURED_TOOL]. Exits 0 when every check
# passed, 1 when one failed, 77 when the test cannot run here (not root, packages missing, or a
# keelbar built to always run a configured tool).

set -u

usage="usage: nm-e2e.sh KEELBAR NETLINK_WATCH WORK_FOLDER"
# shellcheck source=nm-checks.sh
. "$(dirname "$0")/nm-checks.sh"
netlink_watch=${2:?$usage}
workroot=${3:?$usage}

# shellcheck source=nm-sandbox.sh
. "$(dirname "$0")/nm-sandbox.sh"

for program in "$keelbar" "$netlink_watch"; do
    [ -x "$program" ] || { echo "FAIL: no executable at $program"; exit 1; }
done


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

# --- The connected time is the connection's, not the run's ---------------------------------
kb --connect office >/dev/null
sleep 3
office_line=$(kb --list | grep -F "$office_name$tab")
if [[ "$office_line" =~ ${tab}Connected\ ·\ 0:0([3-9])${tab} ]]; then
    pass "three seconds after the connect, a later run shows Connected · 0:0${BASH_REMATCH[1]}"
else
    fail "the connected time three seconds after the connect: $office_line"
fi
kb --disconnect office >/dev/null

# A connection no Keelbar saw being made has no time to show.
home_uuid=0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0
in_client nmcli connection up uuid "$home_uuid" >"$T/nmcli-up.log" 2>&1
home_line=$(kb --list | grep -F "$home_name$tab")
if [[ "$home_line" =~ ^${home_name}${tab}Connected${tab}203\.0\.113\.[0-9]+$ ]]; then
    pass "a connection made with nmcli shows Connected with no time"
else
    fail "after nmcli connection up: $home_line ($(cat "$T/nmcli-up.log"))"
fi
kb --disconnect home >/dev/null

# --- A profile NetworkManager refuses fails at once, with its reason ----------------------
cat >"$T/nm/etc/system-connections/broken.nmconnection" <<EOF
[connection]
id=Broken
uuid=5b0c1d2e-3f40-4a51-8b62-7c83d94ea5f6
type=vpn
autoconnect=false

[vpn]
service-type=org.freedesktop.NetworkManager.nosuchplugin

[ipv4]
method=auto
EOF
chmod 600 "$T/nm/etc/system-connections/broken.nmconnection"
in_client nmcli connection reload
lists_three() { [ "$(kb --list | wc -l)" -eq 3 ]; }
wait_for 10 lists_three || fail "the broken profile was not listed"
started=$(date +%s%N)
kb --connect broken >/dev/null 2>"$T/broken.err"
status=$?
took=$((($(date +%s%N) - started) / 1000000))
if [ "$status" -eq 1 ] && [ "$took" -lt 2000 ] && grep -q '^keelbar: couldn’t connect "Broken": ' "$T/broken.err"; then
    pass "a profile NetworkManager refuses fails in ${took} ms: $(cat "$T/broken.err")"
else
    fail "connecting the broken profile: status $status after ${took} ms: $(cat "$T/broken.err")"
fi
rm -f "$T/nm/etc/system-connections/broken.nmconnection"
in_client nmcli connection reload

# --- NetworkManager pausing just after the activation request ------------------------------
nm_pid=$(client_process NetworkManager)
kb --connect office >"$T/paused.out" 2>"$T/paused.err" &
connecting=$!
office_active() { in_client nmcli -t -f UUID connection show --active | grep -q 6a4e2c1b; }
wait_for 10 office_active
freeze_nm
sleep 2.5
thaw_nm
wait "$connecting"
status=$?
if [ "$status" -eq 0 ] && grep -qF "$office_name${tab}Connected" "$T/paused.out"; then
    pass "NetworkManager paused for 2.5 s during the connect: still status 0"
else
    fail "after the pause: status $status, $(cat "$T/paused.out" "$T/paused.err")"
fi
kb --disconnect office >/dev/null

# --- Two commands racing end with one VPN up ------------------------------------------------
kb --connect office >/dev/null 2>&1 &
first=$!
kb --connect home >/dev/null 2>&1 &
second=$!
wait "$first"
status_office=$?
wait "$second"
status_home=$?
one_tunnel() { [ "$(tunnel_addresses | wc -w)" -eq 1 ]; }
listing=$(kb --list)
up=$(printf '%s\n' "$listing" | grep -c "${tab}Connected")
if wait_for 10 one_tunnel && [ "$up" -eq 1 ] &&
    { [ "$status_office" -eq 0 ] || [ "$status_home" -eq 0 ]; }; then
    pass "racing connects end with one VPN up (statuses $status_office, $status_home)"
else
    fail "racing connects: statuses $status_office, $status_home, tunnels $(tunnel_addresses), listing: $listing"
fi
kb --disconnect office >/dev/null
kb --disconnect home >/dev/null

# --- The tray application idling costs NetworkManager nothing ----------------------------------
if command -v Xvfb >/dev/null && command -v dbus-monitor >/dev/null; then
    add_vpn_profiles 20
    # Xvfb picks a free display itself, so that no other test's X server can hold it, and
    # writes its number to the file on descriptor 3.
    in_client Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$T/idle-display" \
        >"$T/xvfb.log" 2>&1 &
    pids+=($!)
    wait_for 10 test -s "$T/idle-display" || fail "Xvfb did not start: $(cat "$T/xvfb.log")"
    start_tray_app "$keelbar" ":$(head -n 1 "$T/idle-display")"
    sleep 5
    record_nm_calls "$T/idle-calls.log"
    before=$(nm_cpu_ms)
    sleep 60
    after=$(nm_cpu_ms)
    stop_recording
    tray_alive=$(client_process keelbar)
    # Counted before the tray ends: ending, it tells NetworkManager that its agent leaves.
    calls=$(grep -c '^method call' "$T/idle-calls.log")
    stop_tray_app
    if [ -n "$tray_alive" ] && [ "$calls" -eq 0 ]; then
        pass "the tray idling 60 s with 22 profiles sent NetworkManager no call ($((after - before)) ms of its CPU)"
    else
        fail "the tray idling: running '${tray_alive}', $calls calls to NetworkManager: $(grep '^method call' "$T/idle-calls.log" | head -3)"
    fi
else
    echo "skipped: the idle tray check needs Xvfb and dbus-monitor"
fi

# --- NetworkManager stopped ------------------------------------------------------------------
kill -TERM "$nm_pid"
nm_gone() { ! kill -0 "$nm_pid" 2>/dev/null; }
wait_for 10 nm_gone
unreachable="keelbar: NetworkManager is not running (org.freedesktop.NetworkManager has no owner on the system bus)"
for command in --list "--connect office" "--disconnect office" "--toggle home"; do
    started=$(date +%s%N)
    # shellcheck disable=SC2086
    kb $command >"$T/stopped.out" 2>"$T/stopped.err"
    status=$?
    took=$((($(date +%s%N) - started) / 1000000))
    if [ "$status" -eq 3 ] && [ "$took" -lt 3000 ] && [ "$(cat "$T/stopped.err")" = "$unreachable" ] &&
        [ ! -s "$T/stopped.out" ]; then
        pass "with NetworkManager stopped, $command says so with status 3 in ${took} ms"
    else
        fail "with NetworkManager stopped, $command: status $status after ${took} ms: $(cat "$T/stopped.err")"
    fi
done

finish
