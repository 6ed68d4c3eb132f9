#!/bin/bash
# How soon `keelbar --connect` reports, next to `nmcli --wait 60 connection up` on the same
# profile, alternated, in the sandbox of the real-NetworkManager test: the median of each over
# ROUNDS rounds, and their ratio. Each round takes the VPN down again before the next command.
#
# Usage: run-nm-connect-bench.sh KEELBAR [ROUNDS] (10 rounds by default). Root only.

set -u
keelbar=${1:?usage: run-nm-connect-bench.sh KEELBAR [ROUNDS]}
rounds=${2:-10}
workroot=${TMPDIR:-/tmp}/keelbar-nm-connect
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../../tests/nm-e2e/nm-sandbox.sh
. "$here/../../tests/nm-e2e/nm-sandbox.sh"
command -v nmcli >/dev/null || skip "nmcli is missing"

office=6a4e2c1b-1d2f-4a5b-9c8d-7e6f5a4b3c2d
lists_two() { [ "$(kb --list | wc -l)" -eq 2 ]; }
wait_for 30 lists_two || { echo "keelbar never listed the two VPNs"; exit 1; }
no_tunnel() { [ -z "$(ip -n "$client" -4 -o addr show | awk '$2 ~ /^tun/')" ]; }

# Milliseconds the command that follows takes.
timed() {
    local started
    started=$(date +%s%N)
    "$@" >/dev/null 2>&1 || echo "failed: $*" >&2
    echo $((($(date +%s%N) - started) / 1000000))
}

median() { sort -n | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

: >"$T/keelbar.ms"
: >"$T/nmcli.ms"
for _ in $(seq "$rounds"); do
    timed kb --connect office >>"$T/keelbar.ms"
    kb --disconnect office >/dev/null
    wait_for 10 no_tunnel
    timed in_client nmcli --wait 60 connection up uuid "$office" >>"$T/nmcli.ms"
    in_client nmcli --wait 60 connection down uuid "$office" >/dev/null
    wait_for 10 no_tunnel
done
keelbar_ms=$(median <"$T/keelbar.ms")
nmcli_ms=$(median <"$T/nmcli.ms")
echo "keelbar --connect:               median $keelbar_ms ms ($(tr '\n' ' ' <"$T/keelbar.ms"))"
echo "nmcli --wait 60 connection up:   median $nmcli_ms ms ($(tr '\n' ' ' <"$T/nmcli.ms"))"
awk -v k="$keelbar_ms" -v n="$nmcli_ms" 'BEGIN {printf "ratio keelbar / nmcli: %.2f\n", k / n}'
