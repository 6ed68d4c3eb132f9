#!/bin/bash
# The command line on NetworkManager as the VPN profiles grow, next to nmcli in the same run,
# in the sandbox of the real-NetworkManager test, whole processes with hyperfine. For 1, 10,
# 100, 1 000 and 10 000 OpenVPN profiles ("Office" and then "Extra 1" and on):
#   keelbar --list              next to `nmcli connection show`
#   keelbar --toggle nosuch     next to keelbar --list of the same profiles
#   keelbar --connect LAST      next to `nmcli --wait 60 connection up` of the same profile,
#                               LAST being the last profile keelbar lists, named by its name
#                               to keelbar and by its UUID to nmcli; each run starts with it
#                               down
#
# Usage: run-nm-cli-scaling.sh KEELBAR [RUNS [CONNECT_RUNS [LARGEST]]] (20, 5 and 10 000 by
# default; LARGEST ends the sizes early). Root only; exits 77 when the sandbox cannot run here.
# Stops, saying how many keelbar lists, when it does not list every profile.

set -u
"$(dirname "$0")/../../scripts/deps" bench || echo "could not install the tools of: bench" >&2
keelbar=${1:?usage: run-nm-cli-scaling.sh KEELBAR [RUNS [CONNECT_RUNS [LARGEST]]]}
runs=${2:-20}
connect_runs=${3:-5}
largest=${4:-10000}
workroot=${TMPDIR:-/tmp}/keelbar-nm-cli-scaling
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$keelbar" ] || { echo "no executable at $keelbar"; exit 1; }

# shellcheck source=../bench-session.sh
. "$here/../bench-session.sh"
# shellcheck source=../../tests/nm-e2e/nm-sandbox.sh
. "$here/../../tests/nm-e2e/nm-sandbox.sh"
for tool in nmcli hyperfine jq; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is missing"
done

lists() { [ "$(kb --list | wc -l)" -eq "$1" ]; }
nm_has() { [ "$(in_client nmcli -g type connection show | grep -c '^vpn$')" -eq "$1" ]; }
wait_for 30 lists 2 || { echo "keelbar never listed the two VPNs"; exit 1; }
in_client nmcli connection delete uuid 0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0 >/dev/null ||
    { echo "could not delete the second profile"; exit 1; }

# Takes the profile $1 (a UUID) down, if it is up, and waits until its tunnel is gone.
take_down() {
    in_client nmcli --wait 30 connection down uuid "$1" >/dev/null 2>&1
    wait_for 10 sh -c "! ip -n $client -4 -o addr show | grep -q ' tun'"
}

# hyperfine runs inside the client namespace, with keelbar's environment of `kb`.
in_keelbar_env() {
    in_client env KEELBAR_BACKEND=networkmanager XDG_STATE_HOME="$T/user/state" \
        XDG_RUNTIME_DIR="$T/user/runtime" "$@"
}

summary=$T/summary.txt
for n in 1 10 100 1000 10000; do
    [ "$n" -gt "$largest" ] && break
    [ "$n" -gt 1 ] && add_vpn_profiles $((n - 1)) >/dev/null
    if ! wait_for 60 nm_has "$n" || ! wait_for 30 lists "$n"; then
        echo "keelbar lists $(kb --list | wc -l) of the $n profiles that nmcli shows"
        cat "$summary" 2>/dev/null
        exit 1
    fi
    last=$(kb --list | tail -n 1 | cut -f 1)
    uuid=$(in_client nmcli -g connection.uuid connection show id "$last")
    kb --toggle nosuch >/dev/null 2>&1
    [ $? -eq 2 ] || { echo "--toggle nosuch did not end with status 2"; exit 1; }
    kb --connect "$last" >/dev/null || { echo "could not connect $last"; exit 1; }
    take_down "$uuid"

    echo "== $n profiles, the last \"$last\" (load $(load))"
    # -i: `--toggle nosuch` ends with status 2, as it should (checked above).
    in_keelbar_env hyperfine -N -i --warmup 3 --runs "$runs" --export-json "$T/list-$n.json" \
        "nmcli connection show" "$keelbar --list" "$keelbar --toggle nosuch"
    # Down, and its tunnel gone (for at most 10 s), before each run.
    down="sh -c 'nmcli --wait 30 connection down uuid $uuid >/dev/null 2>&1; i=0; \
while ip -4 -o addr show | grep -q \" tun\" && [ \$i -lt 200 ]; do sleep 0.05; i=\$((i + 1)); done'"
    in_keelbar_env hyperfine -N --runs "$connect_runs" --export-json "$T/connect-$n.json" \
        --prepare "$down" "$keelbar --connect '$last'" \
        --prepare "$down" "nmcli --wait 60 connection up uuid $uuid"
    take_down "$uuid"

    printf '%6s | %9s | %9s = %5sx | %9s = %5sx --list | %9s | %9s = %5sx | %s\n' "$n" \
        "$(median_ms "$T/list-$n.json" 0)" "$(median_ms "$T/list-$n.json" 1)" \
        "$(ratio "$(median_ms "$T/list-$n.json" 1)" "$(median_ms "$T/list-$n.json" 0)")" \
        "$(median_ms "$T/list-$n.json" 2)" \
        "$(ratio "$(median_ms "$T/list-$n.json" 2)" "$(median_ms "$T/list-$n.json" 1)")" \
        "$(median_ms "$T/connect-$n.json" 1)" "$(median_ms "$T/connect-$n.json" 0)" \
        "$(ratio "$(median_ms "$T/connect-$n.json" 0)" "$(median_ms "$T/connect-$n.json" 1)")" \
        "$(load)" >>"$summary"
done

echo
echo "== medians in ms of $runs runs ($connect_runs for --connect)"
echo "     N | nmcli show | keelbar --list  | --toggle nosuch          | nmcli up  | --connect last    | load"
cat "$summary"
