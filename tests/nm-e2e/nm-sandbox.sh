# Sourced by the real-NetworkManager test and benchmark: builds the sandbox they run in.
#
#   server namespace: two OpenVPN servers on 192.0.2.1, ports 1194 and 1195 (and a third on
#                     1196 that asks for a password, once add_password_vpn is called)
#   client namespace: a private dbus-daemon and NetworkManager (in a private mount namespace
#                     with / and /sys read-only and its own /run and /tmp), with two OpenVPN
#                     profiles ("$office_name", "$home_name") and a base profile on the veth
#
# The machine's own networking, system bus and NetworkManager folders are never touched.
# Every process is ended by its id and both namespaces are removed when the sourcing script
# exits, also on failure. Expects $workroot; exits 77 when it cannot run here (not root,
# packages missing). Afterwards `in_client COMMAND...` runs a command in the client namespace
# on the private bus.

skip() {
    echo "SKIPPED: $*"
    exit 77
}

[ "$(id -u)" -eq 0 ] || skip "needs root (network namespaces and NetworkManager)"
for tool in NetworkManager openvpn dbus-daemon ip unshare openssl mount \
    /usr/lib/NetworkManager/nm-openvpn-service; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing; scripts/nm-test-deps installs it"
done
[ -c /dev/net/tun ] || skip "no /dev/net/tun on this machine"
mkdir -p "$workroot" || exit 1
T=$(mktemp -d "$workroot/run.XXXXXX") || exit 1
server=kbs$$
client=kbc$$
bus_socket=$T/bus/system_bus_socket
pids=()

stop_namespace_processes() {
    local signal=$1 ns pid
    for ns in "$client" "$server"; do
        for pid in $(ip netns pids "$ns" 2>/dev/null); do
            kill "-$signal" "$pid" 2>/dev/null
        done
    done
}

namespace_processes_left() {
    [ -n "$(ip netns pids "$client" 2>/dev/null)$(ip netns pids "$server" 2>/dev/null)" ]
}

# NetworkManager held stopped, as if it hung, from freeze_nm until thaw_nm. The cleanup lets
# it go first, so that a script that ends while it is held leaves nothing stopped.
frozen_nm=""
freeze_nm() {
    frozen_nm=$(client_process NetworkManager) && kill -STOP "$frozen_nm"
}
thaw_nm() {
    [ -z "$frozen_nm" ] || kill -CONT "$frozen_nm" 2>/dev/null
    frozen_nm=""
}

# Copies standard input with every word of $secrets (none unless a script sets them) written
# as <secret>, matched in the shell so that no other program is given them.
secrets=()
hide_secrets() {
    local line secret
    while IFS= read -r line || [ -n "$line" ]; do
        for secret in "${secrets[@]}"; do line=${line//"$secret"/<secret>}; done
        printf '%s\n' "$line"
    done
}

cleanup() {
    local status=$? pid i
    trap - EXIT INT TERM HUP
    thaw_nm
    # NetworkManager first, so that it takes its tunnels down itself, then everything else
    # that still runs in the namespaces (the VPN plugin and its openvpn among them).
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    for i in $(seq 50); do
        namespace_processes_left || break
        [ "$i" -eq 20 ] && stop_namespace_processes TERM
        [ "$i" -eq 40 ] && stop_namespace_processes KILL
        sleep 0.1
    done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    ip netns del "$client" 2>/dev/null
    ip netns del "$server" 2>/dev/null
    if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
        for log in "$T"/*.log; do
            [ -f "$log" ] || continue
            echo "---- last lines of $(basename "$log")"
            tail -n 25 "$log" | hide_secrets
        done
    fi
    rm -rf "$T"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Waits up to $1 seconds for the command that follows to succeed.
wait_for() {
    local seconds=$1 i
    shift
    for i in $(seq $((seconds * 10))); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# --- Certificates: a test CA, a server and a client certificate ---------------------------
mkdir -p "$T/pki" "$T/bus" "$T/nm/etc/system-connections" "$T/nm/etc/conf.d" "$T/nm/lib"
(
    cd "$T/pki" || exit 1
    ec="-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes"
    # shellcheck disable=SC2086
    openssl req -x509 $ec -keyout ca.key -out ca.crt -days 2 -subj /CN=keelbar-test-ca &&
        for who in server client; do
            usage=serverAuth
            [ "$who" = client ] && usage=clientAuth
            # shellcheck disable=SC2086
            openssl req $ec -keyout "$who.key" -out "$who.csr" -subj "/CN=keelbar-test-$who" &&
                printf 'extendedKeyUsage=%s\nkeyUsage=digitalSignature,keyAgreement\n' \
                    "$usage" >"$who.ext" &&
                openssl x509 -req -in "$who.csr" -CA ca.crt -CAkey ca.key -CAcreateserial \
                    -out "$who.crt" -days 2 -extfile "$who.ext" || exit 1
        done
    chmod 600 ./*.key
) >"$T/pki.log" 2>&1 || { echo "FAIL: could not make the test certificates"; exit 1; }

# --- Namespaces and the veth pair between them --------------------------------------------
ip netns add "$server" && ip netns add "$client" || { echo "FAIL: no network namespaces"; exit 1; }
ip -n "$server" link add veth0 type veth peer name veth1 netns "$client" &&
    ip -n "$server" addr add 192.0.2.1/24 dev veth0 &&
    ip -n "$server" link set veth0 up &&
    ip -n "$server" link set lo up &&
    ip -n "$client" link set lo up || { echo "FAIL: could not join the namespaces"; exit 1; }

# --- Two OpenVPN servers ---------------------------------------------------------------------
# Starts the server $1 on port $2 for the subnet $3, with the configuration lines $4 added.
start_server() {
    local name=$1 port=$2 subnet=$3 more=${4:-}
    cat >"$T/$name.conf" <<EOF
dev tun
proto udp
local 192.0.2.1
port $port
topology subnet
server $subnet 255.255.255.0
ca $T/pki/ca.crt
cert $T/pki/server.crt
key $T/pki/server.key
dh none
keepalive 2 10
verb 3
$more
EOF
    ip netns exec "$server" openvpn --config "$T/$name.conf" >"$T/$name.log" 2>&1 &
    pids+=($!)
}
start_server office 1194 198.51.100.0
start_server home 1195 203.0.113.0

# --- The private system bus ------------------------------------------------------------------
cat >"$T/bus.conf" <<EOF
<busconfig>
  <type>system</type>
  <listen>unix:path=$bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
ip netns exec "$client" dbus-daemon --nofork --config-file="$T/bus.conf" >"$T/dbus.log" 2>&1 &
pids+=($!)
wait_for 10 test -S "$bus_socket" || { echo "FAIL: the private bus did not come up"; exit 1; }

# --- NetworkManager's configuration and profiles --------------------------------------------
cat >"$T/nm/etc/NetworkManager.conf" <<EOF
[main]
plugins=keyfile
dns=none
rc-manager=unmanaged
no-auto-default=*
auth-polkit=${nm_auth_polkit:-false}

[logging]
level=INFO
EOF
echo "nameserver 127.0.0.1" >"$T/resolv.conf"

cat >"$T/nm/etc/system-connections/base.nmconnection" <<EOF
[connection]
id=keelbar-test-base
uuid=3c1d7a52-0b6f-4c3e-9d1e-5f2a8b7c6d01
type=ethernet
interface-name=veth1
autoconnect=true

[ethernet]

[ipv4]
method=manual
address1=192.0.2.2/24,192.0.2.1

[ipv6]
method=disabled
EOF

office_name='Office "Main" [HQ]'
home_name='Home: Zürich'
# Writes the OpenVPN profile $2 with the UUID $3 for the server on port $4 into the file $1,
# of the connection type $5 (tls unless given), with the lines $6 added to its plugin's data.
vpn_profile() {
    local file=$1 name=$2 uuid=$3 port=$4 type=${5:-tls} more=${6:-}
    cat >"$T/nm/etc/system-connections/$file.nmconnection" <<EOF
[connection]
id=$name
uuid=$uuid
type=vpn
autoconnect=false

[vpn]
service-type=org.freedesktop.NetworkManager.openvpn
connection-type=$type
remote=192.0.2.1
port=$port
ca=/run/keelbar-test/pki/ca.crt
cert=/run/keelbar-test/pki/client.crt
key=/run/keelbar-test/pki/client.key
cert-pass-flags=4
$more

[ipv4]
method=auto
never-default=true

[ipv6]
method=ignore
EOF
}
vpn_profile office "$office_name" 6a4e2c1b-1d2f-4a5b-9c8d-7e6f5a4b3c2d 1194
vpn_profile home "$home_name" 0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0 1195
chmod 600 "$T"/nm/etc/system-connections/*

# --- NetworkManager, in the client namespace and a private mount namespace ----------------
# Its own configuration, state and resolv.conf are bound in from the test folder, / and /sys
# are read-only (it then runs without udev), /run and /tmp are private, the bus socket
# appears where the VPN plugin looks for it, and the test folder as /run/keelbar-test, since
# the private /tmp may hide where it really is.
ip netns exec "$client" unshare --mount --propagation private sh -c '
    set -e
    T=$1
    mount --bind "$T/nm/etc" /etc/NetworkManager
    mount --bind "$T/nm/lib" /var/lib/NetworkManager
    mount --bind "$T/resolv.conf" /etc/resolv.conf
    mount -t tmpfs -o mode=755 keelbar-test-run /run
    mkdir -p /run/dbus /run/NetworkManager /run/keelbar-test
    mount --bind "$T/bus" /run/dbus
    mount --bind "$T" /run/keelbar-test
    mount -t tmpfs -o mode=1777 keelbar-test-tmp /tmp
    mount -o remount,bind,ro /
    mount -o remount,bind,ro /sys
    exec env DBUS_SYSTEM_BUS_ADDRESS=unix:path=/run/dbus/system_bus_socket \
        NetworkManager --debug
' nm-e2e "$T" >"$T/NetworkManager.log" 2>&1 &
pids+=($!)

in_client() {
    ip netns exec "$client" env DBUS_SYSTEM_BUS_ADDRESS="unix:path=$bus_socket" "$@"
}

has_default_route() {
    ip -n "$client" -4 route show default | grep -q 'via 192.0.2.1'
}
wait_for 30 has_default_route || { echo "FAIL: the base connection did not come up"; exit 1; }

# Runs $keelbar's command line in the client namespace on NetworkManager, with state and
# runtime folders of the sandbox's own.
mkdir -p "$T/user/runtime" && chmod 700 "$T/user/runtime"
kb_env=(env KEELBAR_BACKEND=networkmanager XDG_STATE_HOME="$T/user/state"
    XDG_RUNTIME_DIR="$T/user/runtime")
kb() {
    in_client "${kb_env[@]}" "$keelbar" "$@"
}

# Adds $1 more OpenVPN profiles, "Extra 1" and on, to the running NetworkManager.
add_vpn_profiles() {
    local i
    for i in $(seq 1 "$1"); do
        vpn_profile "extra$i" "Extra $i" "$(printf '00000000-0000-4000-8000-%012d' "$i")" 1194
    done
    chmod 600 "$T"/nm/etc/system-connections/*
    in_client nmcli connection reload
}

# Adds "$otp_name", a profile that asks for a password at every connect (NetworkManager keeps
# none), and its server on port 1196, which wants the client certificate and then exactly the
# user $otp_user with the password $otp_password, made anew for each run. The password is in
# no file: the profile leaves it to whoever is asked, the server's check knows only its
# SHA-256, and the file in which OpenVPN hands the check what a client sent is written into a
# folder of the server's own ($otp_server_tmp), which OpenVPN empties once the check answered.
# NetworkManager gives a connect $otp_timeout seconds: a wrong password is asked for again
# until then, and a connect that takes longer fails.
otp_name="Office OTP"
otp_timeout=8
otp_uuid=9d3b6f1a-5c2e-4f80-a7d4-1e9c0b8a6f35
otp_user=keelbar-tester
add_password_vpn() {
    local hash
    otp_password=kb-$(openssl rand -hex 12) || return 1
    hash=$(printf '%s' "$otp_password" | sha256sum | cut -d' ' -f1)
    otp_server_tmp=$T/otp-server/tmp
    mkdir -p "$otp_server_tmp" && chmod 700 "$T/otp-server" "$otp_server_tmp" || return 1
    cat >"$T/otp-server/verify.sh" <<EOF
#!/bin/sh
# OpenVPN's check of a client's user and password, which it wrote to the file \$1, a line each.
{ IFS= read -r user && IFS= read -r password; } <"\$1" || exit 1
[ "\$user" = "$otp_user" ] &&
    [ "\$(printf '%s' "\$password" | sha256sum | cut -d' ' -f1)" = "$hash" ]
EOF
    chmod 700 "$T/otp-server/verify.sh"
    start_server otp 1196 198.18.0.0 "script-security 2
auth-user-pass-verify $T/otp-server/verify.sh via-file
tmp-dir $otp_server_tmp"
    vpn_profile otp "$otp_name" "$otp_uuid" 1196 password-tls "username=$otp_user
password-flags=2
timeout=$otp_timeout"
    chmod 600 "$T/nm/etc/system-connections/otp.nmconnection"
    in_client nmcli connection reload
}

# The process id of the client namespace's program called $1 (NetworkManager, keelbar).
client_process() {
    local pid
    for pid in $(ip netns pids "$client"); do
        [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$1" ] && { echo "$pid"; return 0; }
    done
    return 1
}

# NetworkManager's CPU time so far, user and system, in milliseconds.
nm_cpu_ms() {
    awk -v t="$(getconf CLK_TCK)" '{print int(($14 + $15) * 1000 / t)}' \
        "/proc/$(client_process NetworkManager)/stat"
}

# Starts recording the method calls sent to NetworkManager into $1 (dbus-monitor's pid in
# `monitor`); `stop_recording` ends it.
record_nm_calls() {
    in_client dbus-monitor --system \
        "type='method_call',destination='org.freedesktop.NetworkManager'" >"$1" 2>&1 &
    monitor=$!
    sleep 0.5
}
stop_recording() {
    kill "$monitor" 2>/dev/null
    wait "$monitor" 2>/dev/null
}

# Starts KEELBAR as the tray application on the X display $2 (offscreen when $2 is empty), on
# NetworkManager and, when $session_bus is set, on that session bus, with a home of its own
# under $T whose first-run duties are done; what it prints goes to $tray_log.
start_tray_app() {
    local home platform=xcb session=()
    home=$(mktemp -d "$T/home.XXXXXX")
    mkdir -p "$home/.config/Keelbar" "$home/runtime"
    chmod 700 "$home/runtime"
    printf '[General]\ndidSetUpLoginItem=true\nwelcomed=true\n' >"$home/.config/Keelbar/Keelbar.conf"
    [ -n "$2" ] || platform=offscreen
    [ -n "${session_bus:-}" ] && session=(DBUS_SESSION_BUS_ADDRESS="$session_bus")
    tray_log=$T/tray-${home##*.}.log
    in_client env HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_STATE_HOME="$home/state" \
        XDG_RUNTIME_DIR="$home/runtime" DISPLAY="$2" QT_QPA_PLATFORM=$platform "${session[@]}" \
        KEELBAR_BACKEND=networkmanager "$1" >"$tray_log" 2>&1 &
}

# Ends the tray application (found by name: start_tray_app's job is only the shell around it).
stop_tray_app() {
    local pid
    pid=$(client_process keelbar) || return 0
    kill "$pid"
    wait_for 10 sh -c "! kill -0 $pid 2>/dev/null"
}
