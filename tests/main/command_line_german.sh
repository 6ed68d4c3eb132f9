#!/usr/bin/env bash
# The real keelbar executable under LANG=de_DE.UTF-8, against the stand-in: its messages come
# from the German catalogue the build put beside it, its listing stays as scripts parse it.
set -uo pipefail
keelbar=$1
standin=$2
configured=$3

if ! locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$'; then
    echo "the locale de_DE.UTF-8 is not installed (scripts/deps makes it): skipped"
    exit 77
fi

# shellcheck source=standin-session.sh
. "$(dirname "$0")/standin-session.sh"
unset LANGUAGE LC_ALL LC_MESSAGES LC_CTYPE
"$standin" --standin delay 0 >/dev/null

expect() {  # description, wanted, got
    if [[ $2 == "$3" ]]; then
        echo "ok: $1"
    else
        echo "FAIL: $1"
        echo "--- wanted:"; printf '%s\n' "$2"
        echo "--- got:"; printf '%s\n' "$3"
        failures=$((failures + 1))
    fi
}

err=$(LANG=de_DE.UTF-8 "$keelbar" --connect nothing-like-it 2>&1 >/dev/null)
expect "a name that matches nothing, in German, with status 2" \
    "Kein einzelnes VPN passt zu „nothing-like-it“. Vorhanden: „Office“, „Home Lab“, „Travel“ 2" \
    "$err $?"

err=$(LANG=de_DE.UTF-8 LC_CTYPE=C "$keelbar" --connect nothing 2>&1 >/dev/null)
expect "the umlauts and quotes in UTF-8 also with LC_CTYPE=C" \
    "Kein einzelnes VPN passt zu „nothing“. Vorhanden: „Office“, „Home Lab“, „Travel“" "$err"

err=$(LANG=de_DE.UTF-8 LC_ALL=C "$keelbar" --connect nothing 2>&1 >/dev/null)
expect "LC_ALL=C keeps English" \
    'No single VPN matches "nothing". Available: "Office", "Home Lab", "Travel"' "$err"

connected=$(LANG=de_DE.UTF-8 "$keelbar" --connect office)
german=$(LANG=de_DE.UTF-8 "$keelbar" --list)
english=$(LANG=C "$keelbar" --list)
first=$(head -n1 <<<"$connected")
expect "the listing after a German connect is English" \
    "Office	Connected · 0:0x	10.8.0.2" "${first/· 0:0[0-9]/· 0:0x}"
# Taken a moment apart: a connected time may have ticked over between them.
untimed() { sed 's/· [0-9:]*/· T/' <<<"$1"; }
expect "the listing is the same in German as in English" "$(untimed "$english")" \
    "$(untimed "$german")"
expect "the listing's status words are English" "Home Lab	Not connected" "$(sed -n 2p <<<"$german")"

[[ $failures -eq 0 ]]
