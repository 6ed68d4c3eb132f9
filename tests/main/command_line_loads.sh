#!/usr/bin/env bash
# What a run of the real keelbar executable loads: libsystemd comes only with the
# NetworkManager module, which a run opens only when it chooses NetworkManager, and a run that
# chose it and cannot open the module ends with status 3 and says why; the user's locale is
# read only for a text in the user's language, so a listing maps no locale file.
set -uo pipefail
keelbar=$1
standin=$2
configured=$3

# shellcheck source=standin-session.sh
. "$(dirname "$0")/standin-session.sh"
"$standin" --standin delay 0 >/dev/null

fail() { echo "FAIL: $1"; failures=$((failures + 1)); }

# The tool, while keelbar runs it, keeps a copy of its parent's mappings: what the listing run
# has loaded at the moment it reads the configurations.
spy=$scratch/spy-tool
cat >"$spy" <<SPY
#!/bin/sh
cat /proc/\$PPID/maps >"$scratch/maps"
exec "$standin" "\$@"
SPY
chmod +x "$spy"
# A language whose locale is installed, so that setting it would map its files.
unset LANGUAGE LC_ALL LC_MESSAGES LC_CTYPE
language=C.UTF-8
locale -a 2>/dev/null | grep -qiE '^de_DE\.utf-?8$' && language=de_DE.UTF-8
if ! LANG=$language KEELBAR_BACKEND=tool KEELBAR_SCUTIL=$spy "$keelbar" --list >/dev/null; then
    fail "--list on the tool did not succeed"
elif ! grep -q "$(basename "$keelbar")\$" "$scratch/maps"; then
    fail "the tool did not see keelbar as its parent: $(head -n 1 "$scratch/maps")"
else
    while IFS='|' read -r what pattern; do
        if grep -qE "$pattern" "$scratch/maps"; then
            fail "--list on the tool has $what mapped: $(grep -m 1 -E "$pattern" "$scratch/maps")"
        else
            echo "ok: --list on the tool runs it without $what mapped"
        fi
    done <<'CASES'
libsystemd|libsystemd
a locale file|/usr/lib/locale/
CASES
fi

# The dynamic loader's own account of the objects it maps, for runs that start no tool; $1 is
# the back end.
loaded() { env KEELBAR_BACKEND="$1" LD_DEBUG=files "${@:2}" 2>&1 >/dev/null | grep 'generating link map'; }
# Whether the run of keelbar with back end $1 and arguments $2… maps libsystemd.
maps_libsystemd() { [[ $(loaded "$1" "$keelbar" "${@:2}") == *libsystemd* ]]; }
while IFS='|' read -r what backend arguments; do
    # shellcheck disable=SC2086 # the arguments are words
    if maps_libsystemd "$backend" $arguments; then
        fail "$what loads libsystemd"
    else
        echo "ok: $what loads no libsystemd"
    fi
done <<'CASES'
--version|networkmanager|--version
--help|networkmanager|--help
--list on the demo|demo|--list
--toggle of nothing on the demo|demo|--toggle nosuch
CASES

if [[ -n $configured ]]; then
    echo "keelbar was built to run $configured, so NetworkManager cannot be chosen: done"
    [[ $failures == 0 ]]
    exit
fi

# NetworkManager chosen, on a bus that is not there: the module is opened (with libsystemd)
# and its back end answers, with its own reason.
export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$scratch/no-bus
if ! maps_libsystemd networkmanager --list; then
    fail "--list on NetworkManager does not load libsystemd"
fi
err=$(KEELBAR_BACKEND=networkmanager "$keelbar" --list 2>&1 >/dev/null)
status=$?
wanted="keelbar: cannot reach the system bus at $DBUS_SYSTEM_BUS_ADDRESS (No such file or directory)"
if [[ $status == 3 && $err == "$wanted" ]]; then
    echo "ok: --list on NetworkManager opens the module, whose back end finds no bus: status 3"
else
    fail "--list on NetworkManager without a bus: status $status, $err"
fi

# A copy of the executable whose lib/keelbar/ has no module, or one that is no library.
copy=$scratch/copy
mkdir -p "$copy/bin" "$copy/lib/keelbar"
cp "$keelbar" "$copy/bin/keelbar"
module=$copy/lib/keelbar/keelbar-networkmanager.so
while IFS='|' read -r what make reason; do
    rm -f "$module"
    eval "$make"
    err=$(KEELBAR_BACKEND=networkmanager "$copy/bin/keelbar" --list 2>&1 >/dev/null)
    status=$?
    wanted="keelbar: cannot load the NetworkManager back end from $module: $reason"
    if [[ $status == 3 && $err == "$wanted" ]]; then
        echo "ok: a module $what ends --list with status 3 and the loader's reason"
    else
        fail "a module $what: status $status (wanted 3), stderr: $err (wanted: $wanted)"
    fi
done <<'CASES'
that is missing|:|cannot open shared object file: No such file or directory
that is no library|printf 'not a library' >"$module"|file too short
CASES

echo "$failures failed"
[[ $failures == 0 ]]
