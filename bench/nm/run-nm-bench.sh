#!/bin/bash
# Measures keelbar against a real NetworkManager with two VPN profiles, in the sandbox of the
# real-NetworkManager test: the refresh benchmark with both VPNs down and with one up, and
# `keelbar --list` next to `nmcli connection show`, each run 50 times.
#
# Usage: run-nm-bench.sh BUILD_FOLDER (a build with tests and benchmarks). Root only.

set -u
build=${1:?usage: run-nm-bench.sh BUILD_FOLDER}
build=$(cd "$build" && pwd) || exit 1
bench=$build/bin/keelbar_nm_refresh_bench
keelbar=$build/bin/keelbar
export KEELBAR_BACKEND=networkmanager
workroot=$build/bench/nm
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=../../tests/nm-e2e/nm-sandbox.sh
. "$here/../../tests/nm-e2e/nm-sandbox.sh"

for program in "$bench" "$keelbar"; do
    [ -x "$program" ] || { echo "no executable at $program; build the benchmarks and tests"; exit 1; }
done
lists_two() { [ "$(in_client "$keelbar" --list | wc -l)" -eq 2 ]; }
wait_for 30 lists_two || { echo "keelbar never listed the two VPNs"; exit 1; }

echo "== refresh, both VPNs down"
in_client "$bench" --benchmark_min_time=2
in_client "$keelbar" --connect office >/dev/null || { echo "could not connect"; exit 1; }
echo "== refresh, one VPN up"
in_client "$bench" --benchmark_min_time=2

runs=50
TIMEFORMAT="%R s wall, %U s user, %S s system for $runs runs"
echo "== keelbar --list"
time in_client bash -c 'for i in $(seq "$1"); do "$0" --list >/dev/null; done' "$keelbar" "$runs"
echo "== nmcli connection show"
time in_client bash -c 'for i in $(seq "$0"); do nmcli connection show >/dev/null; done' "$runs"
in_client "$keelbar" --disconnect office >/dev/null
