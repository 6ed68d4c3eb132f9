#!/usr/bin/env bash
# Drives the real keelbar executable against the stand-in network tool with configurations
# whose names hold tabs, line breaks, terminal controls, NUL and backslashes: the listing keeps
# its three fields a line with each name escaped, the messages on standard error show the
# names the same way, and neither holds a control character.
set -uo pipefail
keelbar=$1
standin=$2
configured=$3

# shellcheck source=standin-session.sh
. "$(dirname "$0")/standin-session.sh"

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Each name as the stand-in's state file writes it (its own escapes, one byte each), and as
# the listing must show it.
stored=(
    'Evil\x09Connected \xC2\xB7 9:99\x096.6.6.6'
    'Bell\x07Clear\x1B[2J'
    'Title\x1B]0;owned\x07'
    'Vertical\x0BFeed\x0C'
    'Carriage\x0DReturn'
    'Trailing\x0D'
    'Nul\x00Byte'
    'Back\\slash \\t'
    'Delete\x7F'
    'Csi\xC2\x9B31m'
    'B\xC3\xBCro M\xC3\xBCnchen'
    'Broken \xFF'
)
shown=(
    'Evil\tConnected · 9:99\t6.6.6.6'
    'Bell\x07Clear\x1b[2J'
    'Title\x1b]0;owned\x07'
    'Vertical\x0bFeed\x0c'
    'Carriage\rReturn'
    'Trailing\r'
    'Nul\x00Byte'
    'Back\\slash \\t'
    'Delete\x7f'
    'Csi\x9b31m'
    'Büro München'
    'Broken �'
)

# Every configuration connected, so that every line has all three fields.
{
    echo "keelbar-scutil-standin-state 1"
    echo "delay 0"
    for i in "${!stored[@]}"; do
        printf 'configuration 00000000-0000-4000-8000-%012d normal connected 0 10.8.%d.2 %s\n' \
            "$i" "$i" "${stored[$i]}"
    done
    echo "end"
} >"$KEELBAR_STANDIN_STATE"

# What is left of a file once tabs, line feeds and text are taken out: its control bytes.
controls() {
    LC_ALL=C tr -d '\t\n\040-\176\200-\377' <"$1" | od -An -c
    LC_ALL=C grep -ao $'\xc2[\x80-\x9f]' "$1" | od -An -c
}

"$keelbar" --list >"$scratch/listing" 2>"$scratch/err"
status=$?
[[ $status == 0 ]] || fail "--list ended with $status: $(cat "$scratch/err")"
[[ -n $(controls "$scratch/listing") ]] && fail "the listing holds controls: $(controls "$scratch/listing")"

mapfile -t lines <"$scratch/listing"
[[ ${#lines[@]} == "${#shown[@]}" ]] ||
    fail "${#lines[@]} lines listed for ${#shown[@]} configurations: $(cat -A "$scratch/listing")"
for i in "${!shown[@]}"; do
    IFS=$'\t' read -r -a fields <<<"${lines[$i]-}"
    if [[ ${#fields[@]} != 3 ]]; then
        fail "line $i has ${#fields[@]} fields: $(printf '%s' "${lines[$i]-}" | cat -A)"
    elif [[ ${fields[0]} != "${shown[$i]}" ]]; then
        fail "line $i names '${fields[0]}', not '${shown[$i]}'"
    elif [[ ! ${fields[1]} =~ ^Connected\ ·\ [0-9:]+$ ]]; then
        fail "line $i has the status '${fields[1]}'"
    elif [[ ${fields[2]} != "10.8.$i.2" ]]; then
        fail "line $i has the address '${fields[2]}'"
    else
        echo "ok: listed as ${shown[$i]}"
    fi
done

# The no-match message names every configuration as the listing does.
"$keelbar" --disconnect nothing-like-it >"$scratch/out" 2>"$scratch/err"
status=$?
available=
for name in "${shown[@]}"; do available+="${available:+, }\"$name\""; done
expected="No single VPN matches \"nothing-like-it\". Available: $available"
if [[ $status != 2 || $(cat "$scratch/err") != "$expected" ]]; then
    fail "no-match message (status $status): $(cat -A "$scratch/err")"
else
    echo "ok: the no-match message shows the names escaped"
fi
[[ -n $(controls "$scratch/err") ]] && fail "the no-match message holds controls"

# The maintainers' log names the configuration it switches the same way.
KEELBAR_DEBUG=1 "$keelbar" --disconnect $'Title\e]0;owned\a' >"$scratch/out" 2>"$scratch/err"
status=$?
if [[ $status != 0 ]] || ! grep -qF 'switching off "Title\x1b]0;owned\x07"' "$scratch/err"; then
    fail "debug log (status $status): $(cat -A "$scratch/err")"
elif [[ -n $(controls "$scratch/err") ]]; then
    fail "the debug log holds controls: $(cat -A "$scratch/err")"
else
    echo "ok: the maintainers' log shows the names escaped"
fi

# Two configurations of one name holding an escape sequence: the ambiguity message shows it
# escaped, and the query too.
"$standin" --standin add $'Twin\e[5m' --id 00000000-0000-4000-8000-0000000000aa >/dev/null
"$standin" --standin add $'Twin\e[5m' --id 00000000-0000-4000-8000-0000000000bb >/dev/null
"$keelbar" --disconnect $'Twin\e[5m' >"$scratch/out" 2>"$scratch/err"
status=$?
expected='More than one VPN is named "Twin\x1b[5m": "Twin\x1b[5m" (00000000-0000-4000-8000-0000000000AA), "Twin\x1b[5m" (00000000-0000-4000-8000-0000000000BB). Name one by its identifier.'
if [[ $status != 2 || $(cat "$scratch/err") != "$expected" ]]; then
    fail "ambiguity message (status $status): $(cat -A "$scratch/err")"
else
    echo "ok: the ambiguity message shows the names escaped"
fi
[[ -n $(controls "$scratch/err") ]] && fail "the ambiguity message holds controls"

echo "$failures failed"
[[ $failures == 0 ]]
