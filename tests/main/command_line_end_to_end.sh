#!/usr/bin/env bash
# Drives the real keelbar executable against the stand-in network tool, on a private state
# file: a listing, a connect that waits, a switch-over, failing connects, a no-match, two
# commands racing, and tools that cannot run or never end.
set -uo pipefail
keelbar=$1
standin=$2
configured=$3

# shellcheck source=standin-session.sh
. "$(dirname "$0")/standin-session.sh"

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
expected='keelbar: couldn’t connect "Travel": the tool reported Travel as disconnected after the start'
if [[ $(cat "$scratch/err") != "$expected" ]]; then
    echo "FAIL: failed-connect message: $(cat "$scratch/err")"
    failures=$((failures + 1))
fi

# The maintainers' log: only when asked for, on standard error, and the listing unchanged.
export KEELBAR_DEBUG=1
check "KEELBAR_DEBUG tells the decisions" 1 "Travel${T}Couldn’t connect${N}$" \
    run "$keelbar" --connect travel
unset KEELBAR_DEBUG
if ! grep -q '^keelbar: debug: switching: switching "Travel", which reads ' "$scratch/err"; then
    echo "FAIL: KEELBAR_DEBUG=1 wrote: $(cat "$scratch/err")"
    failures=$((failures + 1))
fi
KEELBAR_DEBUG=0 "$keelbar" --list 2>"$scratch/err" >/dev/null
if [[ -s $scratch/err ]]; then
    echo "FAIL: KEELBAR_DEBUG=0 wrote: $(cat "$scratch/err")"
    failures=$((failures + 1))
fi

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

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# A killed process whose parent has gone may stay a zombie where nothing reaps orphans.
alive() {
    local state
    state=$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) || return 1
    [[ -n $state && $state != Z ]]
}

# Two commands racing end with exactly one VPN up; the one whose VPN is up says 0, the other
# tells the truth about its own.
"$standin" --standin set Travel behaviour normal >/dev/null
"$keelbar" --connect office >"$scratch/race-a" 2>&1 &
first=$!
"$keelbar" --connect home lab >"$scratch/race-b" 2>&1 &
second=$!
wait $first; status_a=$?
wait $second; status_b=$?
final=$("$keelbar" --list)
up=$(grep -c "${T}Connected" <<<"$final")
if [[ $up != 1 ]]; then
    fail "racing connects left $up VPNs up: $final"
elif grep -q "^Office${T}Connected" <<<"$final" && [[ $status_a != 0 ]]; then
    fail "the connect that won said $status_a"
elif grep -q "^Home Lab${T}Connected" <<<"$final" && [[ $status_b != 0 ]]; then
    fail "the connect that won said $status_b"
elif [[ $status_a == 1 ]] && ! grep -q '^keelbar: ' "$scratch/race-a"; then
    fail "the connect that lost said no reason: $(cat "$scratch/race-a")"
elif [[ $status_b == 1 ]] && ! grep -q '^keelbar: ' "$scratch/race-b"; then
    fail "the connect that lost said no reason: $(cat "$scratch/race-b")"
else
    echo "ok: racing connects end with one VPN up (statuses $status_a, $status_b)"
    grep -h '^keelbar: ' "$scratch/race-a" "$scratch/race-b"
fi

# Connecting the one that is up while another is up too stops the other.
"$keelbar" --disconnect office >/dev/null
"$keelbar" --disconnect home lab >/dev/null
"$standin" --nc start 6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D >/dev/null
"$standin" --nc start 3F1B8E2A-5C4D-4E6F-8A9B-0C1D2E3F4A5B >/dev/null
sleep 0.5
check "connecting one that is up stops the others" 0 \
    "^Office${T}Connected[^${N}]*${N}Home Lab${T}Disconnecting…${N}" run "$keelbar" --connect office

# Two configurations of one name are listed with their identifiers, not one picked silently.
"$standin" --standin add Office --address 10.11.0.2 >/dev/null
check "two configurations named alike are ambiguous" 2 "^$" run "$keelbar" --disconnect Office
if ! grep -q '^More than one VPN is named "Office": "Office" (6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D), "Office" (' "$scratch/err"; then
    fail "ambiguity message: $(cat "$scratch/err")"
fi
check "an identifier reaches either of them" 0 "^Office${T}Not connected" \
    run "$keelbar" --disconnect 6a4e2c1b-1d2f-4a5b-9c8d-7e6f5a4b3c2d

# A tool that cannot run is named, with a status of its own.
KEELBAR_BACKEND=tool KEELBAR_SCUTIL=$scratch/missing check "a missing tool" 3 "^$" \
    run "$keelbar" --list
if [[ $(cat "$scratch/err") != "keelbar: $scratch/missing could not be started: No such file or directory" ]]; then
    fail "missing-tool message: $(cat "$scratch/err")"
fi

KEELBAR_BACKEND=tool KEELBAR_SCUTIL=$scratch/missing check "a missing tool, for the JSON listing" 3 \
    "^$" run "$keelbar" --list-json

# A tool that never ends is cut off at the deadline, with everything it started.
printf '#!/bin/sh\necho $$ >>"%s"\nsleep 1000 &\necho $! >>"%s"\nwait\n' \
    "$scratch/hang-pids" "$scratch/hang-pids" >"$scratch/hang"
chmod +x "$scratch/hang"
started=$(date +%s)
KEELBAR_BACKEND=tool KEELBAR_SCUTIL=$scratch/hang check "a tool that never ends" 3 "^$" \
    run "$keelbar" --list
took=$(($(date +%s) - started))
if ((took > 12)); then fail "the hung tool held keelbar for $took s"; fi
for pid in $(cat "$scratch/hang-pids"); do
    if alive "$pid"; then fail "the hung tool's process $pid is still running"; fi
done

# Ending keelbar ends the tool it is running.
: >"$scratch/hang-pids"
KEELBAR_BACKEND=tool KEELBAR_SCUTIL=$scratch/hang "$keelbar" --list 2>/dev/null &
interrupted=$!
for _ in $(seq 50); do [[ $(wc -l <"$scratch/hang-pids") -ge 2 ]] && break; sleep 0.1; done
kill -TERM $interrupted
wait $interrupted
sleep 0.2
for pid in $(cat "$scratch/hang-pids"); do
    if alive "$pid"; then fail "SIGTERM left the tool's process $pid running"; fi
done
[[ -s $scratch/hang-pids ]] && echo "ok: SIGTERM to keelbar ends its tool"

# The JSON listing holds what the tab listing shows, for the same state, whatever the names
# hold: one object per configuration, in the same order, every text a valid JSON string.
"$standin" --standin reset >/dev/null
"$standin" --standin delay 0.3 >/dev/null
odd=$'Lab "B"\\x\x01y'
odd_id=$("$standin" --standin add "$odd" --address 10.7.0.2)
"$keelbar" --connect office >/dev/null
tab=$("$keelbar" --list)
json=$("$keelbar" --list-json extra words)
json_status=$?
mapfile -t tab_lines <<<"$tab"
mapfile -t json_lines <<<"$json"
since='"connected_since":"([0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}Z)"'
expected=(
    "^\\{\"id\":\"6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D\",\"name\":\"Office\",\"kind\":null,\"state\":\"connected\",$since,\"address\":\"10\\.8\\.0\\.2\"\\}$"
    '{"id":"3F1B8E2A-5C4D-4E6F-8A9B-0C1D2E3F4A5B","name":"Home Lab","kind":null,"state":"disconnected","connected_since":null,"address":null}'
    '{"id":"9D7C5B3A-1E2F-4A6B-8C0D-2E4F6A8B0C1D","name":"Travel","kind":null,"state":"disconnected","connected_since":null,"address":null}'
    "{\"id\":\"$odd_id\",\"name\":\"Lab \\\"B\\\"\\\\x\\u0001y\",\"kind\":null,\"state\":\"disconnected\",\"connected_since\":null,\"address\":null}"
)
if [[ $json_status != 0 || ${#json_lines[@]} != 4 || ${#tab_lines[@]} != 4 ]]; then
    fail "--list-json: status $json_status, ${#json_lines[@]} objects for ${#tab_lines[@]} lines: $json"
elif ! [[ ${json_lines[0]} =~ ${expected[0]} ]]; then
    fail "--list-json, the connected one: ${json_lines[0]}"
elif (($(date -u -d "${BASH_REMATCH[1]}" +%s) < $(date +%s) - 30)); then
    fail "--list-json: connected since ${BASH_REMATCH[1]}, not a moment ago"
else
    mismatched=0
    for i in 1 2 3; do
        if [[ ${json_lines[i]} != "${expected[i]}" ]]; then
            fail "--list-json line $((i + 1)): ${json_lines[i]}"
            mismatched=1
        fi
    done
    # The tab listing's status and address columns say the same.
    IFS=$T read -r _ office_status office_address <<<"${tab_lines[0]}"
    IFS=$T read -r _ odd_status odd_address <<<"${tab_lines[3]}"
    if [[ $office_status != "Connected · "* || $office_address != 10.8.0.2 ||
        $odd_status != "Not connected" || -n $odd_address ]]; then
        fail "the tab listing beside it: $tab"
        mismatched=1
    fi
    ((mismatched)) || echo "ok: --list-json holds what --list shows, the odd name escaped"
fi

# Standard output that takes nothing: a full disk, or a pipe whose reader has gone, with SIGPIPE
# at its default (it ends the process, as it would any program) or ignored (the write fails).
# A listing that could not be written is said once, with status 1.
unwritable() {  # SIGPIPE's disposition or "full", keelbar's arguments…
    local how=$1
    shift
    if [[ $how == full ]]; then
        "$keelbar" "$@" >/dev/full
    else
        perl -e '$SIG{PIPE} = shift; pipe(my $r, my $w) or die; close $r;
            open(STDOUT, ">&", $w) or die; exec @ARGV or die' "$how" "$keelbar" "$@"
    fi
}
said='keelbar: could not write the listing to standard output'
while IFS='|' read -r what how command want message; do
    unwritable "$how" "$command" 2>"$scratch/err"
    status=$?
    if [[ $status != "$want" || $(cat "$scratch/err") != "$message" ]]; then
        fail "$what: status $status (wanted $want), said: $(cat "$scratch/err")"
    else
        echo "ok: $what: status $status"
    fi
done <<EOF
--list to a full disk|full|--list|1|$said
--list-json to a full disk|full|--list-json|1|$said
--list to a pipe nobody reads|DEFAULT|--list|141|
--list to a pipe nobody reads, SIGPIPE ignored|IGNORE|--list|1|$said
EOF

echo "$failures failed"
[[ $failures == 0 ]]
