#!/usr/bin/env bash
# Drives the real keelbar executable against the stand-in network tool, on a private state
# file: a listing, a connect that waits, a switch-over, failing connects and a no-match.
set -uo pipefail
keelbar=$1
standin=$2
configured=$3

if [[ -n $configured && $configured != "$standin" ]]; then
    echo "keelbar was built to run $configured, not the stand-in: skipped"
    exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export KEELBAR_STANDIN_STATE=$scratch/state
failures=0

run() {
    "$@"
    echo $? >"$scratch/status"
}

check() {  # description, expected status, expected stdout pattern (extended regex), command…
    local what=$1 want=$2 pattern=$3
    shift 3
    local out status
    out=$("$@" 2>"$scratch/err"; echo x)
    status=$(cat "$scratch/status" 2>/dev/null)
    out=${out%x}
    if [[ $status != "$want" ]] || ! [[ $out =~ $pattern ]]; then
        echo "FAIL: $what: status $status (wanted $want)"
        echo "--- stdout:"; printf '%s${N}' "$out"
        echo "--- stderr:"; cat "$scratch/err"
        failures=$((failures + 1))
    else
        echo "ok: $what"
    fi
}

T=$'\t'
N=$'\n'
"$standin" --standin delay 0.3 >/dev/null

check "listing the demo configurations" 0 \
    "^Office${T}Not connected${N}Home Lab${T}Not connected${N}Travel${T}Not connected${N}$" \
    run "$keelbar" --list extra words

check "connect waits for connected" 0 \
    "^Office${T}Connected · 0:0[0-9]${T}10\.8\.0\.2${N}Home Lab${T}Not connected${N}" \
    run "$keelbar" --connect office

check "connecting another switches over" 0 \
    "^Office${T}Not connected${N}Home Lab${T}Connected · 0:0[0-9]${T}10\.9\.0\.2${N}" \
    run "$keelbar" --connect Home Lab

check "toggle switches the connected one off" 0 \
    "^Office${T}Not connected${N}Home Lab${T}Not connected${N}" \
    run "$keelbar" --toggle lab

"$standin" --standin set Travel behaviour fail >/dev/null
check "a connect that fails ends with status 1" 1 \
    "Travel${T}Couldn’t connect${N}$" \
    run "$keelbar" --connect travel

"$standin" --standin set Travel behaviour refuse >/dev/null
check "a refused start ends with status 1" 1 \
    "Travel${T}Couldn’t connect${N}$" \
    run "$keelbar" --connect travel

check "no match prints nothing on stdout" 2 "^$" run "$keelbar" --connect nothing-like-it
expected='No single VPN matches "nothing-like-it". Available: "Office", "Home Lab", "Travel"'
if [[ $(cat "$scratch/err") != "$expected" ]]; then
    echo "FAIL: no-match message: $(cat "$scratch/err")"
    failures=$((failures + 1))
fi

check "an ambiguous query matches nothing" 2 "^$" run "$keelbar" --disconnect a

echo "$failures failed"
[[ $failures == 0 ]]
