#!/usr/bin/env bash
# Peak memory and time of `keelbar --list` against a tool that replays a prepared listing
# (`exec cat`), at 1, 100, 10 000 and 1 000 000 configurations and for 1 000 000 lines that are
# no configuration, next to the listing's size and to two baselines in the same run: the tool
# alone (the same listing read through a pipe by `cat`) and, where given, another build's
# keelbar (main's, say). The programs take turns round by round, so that the machine's load
# weighs on each alike. Each build's listing is compared byte for byte with the other's.
#
# Usage: run-list-memory.sh BUILD_FOLDER [OTHER_BUILD_FOLDER [ROUNDS [LARGE_ROUNDS]]] (21 rounds,
# 7 at 1 000 000 lines). The listings, HOME and the XDG folders are in a temporary folder.
# Prints, per listing, the median wall time and the median maximum resident set (`/usr/bin/time`)
# of each program, and each build's time per configuration beyond one configuration's.
set -u
"$(dirname "$0")/../scripts/deps" bench || echo "could not install the tools of: bench" >&2
build=${1:?usage: run-list-memory.sh BUILD_FOLDER [OTHER_BUILD_FOLDER [ROUNDS [LARGE_ROUNDS]]]}
build=$(cd "$build" && pwd) || exit 1
other=${2:-}
[ -n "$other" ] && { other=$(cd "$other" && pwd) || exit 1; }
rounds=${3:-21}
large_rounds=${4:-7}
. "$(dirname "$0")/bench-session.sh"
needs_programs "$build/bin/keelbar"
[ -n "$other" ] && needs_programs "$other/bin/keelbar"
needs_tools /usr/bin/time awk cmp

private_folders list-memory
export KEELBAR_BACKEND=tool KEELBAR_SCUTIL="$work/prepared-tool"

# A listing of $2 lines in the tool's format, names padded as the tool pads them, each marked
# with $1: "*" for an enabled service, " " for one that is not. The statuses take turns, all
# but connected (the replaying tool has no status output to give).
listing() {
    awk -v n="$2" -v mark="$1" 'BEGIN {
        split("Disconnected Connecting Disconnecting Invalid", words, " ")
        print "Available network connection services in the current set (*=enabled):"
        for (i = 0; i < n; i++)
            printf "%s (%s)   %08X-1D2F-4A5B-9C8D-7E6F5A4B3C2D VPN (com.example.vpn) %-26s [VPN:com.example.vpn]\n",
                mark, words[i % 4 + 1], i, "\"VPN " i "\""
    }'
}

# The median of the numbers on standard input.

# Runs "$@" once with standard output to $out, appending its wall time in ms to $work/NAME.ms
# and its maximum resident set in kB to $work/NAME.kb.
measure() {
    name=$1
    shift
    start=$EPOCHREALTIME
    /usr/bin/time -f %M -o "$work/rss" "$@" >"$out" || { echo "$name failed"; exit 1; }
    end=$EPOCHREALTIME
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", (b - a) * 1000 }' >>"$work/$name.ms"
    cat "$work/rss" >>"$work/$name.kb"
}

programs="tool keelbar"
[ -n "$other" ] && programs="tool other keelbar"
summary=$work/summary.txt
header=$(printf '%-36s | %11s | %10s | %-34s' listing "size, bytes" "listed" "tool through a pipe: ms, kB")
[ -n "$other" ] && header="$header | $(printf '%-34s' "other build: ms, kB (x size)")"
echo "$header | this build: ms, kB (x size)" >"$summary"
# Each case: the number of lines, and whether they are configurations.
for case in 1-all 100-all 10000-all 1000000-all 1000000-none; do
    lines=${case%-*}
    mark='*'
    [ "${case#*-}" = none ] && mark=' '
    listing "$mark" "$lines" >"$work/listing"
    printf '#!/bin/sh\nexec cat %s\n' "$work/listing" >"$work/prepared-tool"
    chmod +x "$work/prepared-tool"
    label="$lines configurations"
    [ "$lines" -eq 1 ] && label="1 configuration"
    [ "$mark" = ' ' ] && label="$lines lines, none a configuration"
    n=$rounds
    [ "$lines" -ge 1000000 ] && n=$large_rounds
    rm -f "$work"/*.ms "$work"/*.kb
    echo "== $label, $n rounds (load $(load))"
    for _ in $(seq "$n"); do
        for program in $programs; do
            out=/dev/null
            case $program in
            tool) measure tool sh -c 'exec "$1" | cat' sh "$work/prepared-tool" ;;
            other) out=$work/other.out measure other "$other/bin/keelbar" --list ;;
            keelbar) out=$work/keelbar.out measure keelbar "$build/bin/keelbar" --list ;;
            esac
        done
    done
    if [ -n "$other" ] && ! cmp -s "$work/other.out" "$work/keelbar.out"; then
        echo "the two builds list $label differently"
        exit 1
    fi
    size=$(wc -c <"$work/listing")
    size_kb=$(awk -v b="$size" 'BEGIN { printf "%.3f", b / 1024 }')
    row=$(printf '%-36s | %11s | %10s' "$label" "$size" "$(wc -c <"$work/keelbar.out")")
    for program in $programs; do
        ms=$(median <"$work/$program.ms")
        kb=$(median <"$work/$program.kb")
        times=
        [ "$program" != tool ] && [ "$size" -gt 1048576 ] && times=" ($(ratio "$kb" "$size_kb")x)"
        printf '%s\n' "$ms" >"$work/$program-$case.median"
        row="$row | $(printf '%-34s' "$ms ms, $kb kB$times")"
    done
    echo "$row | load $(load)" >>"$summary"
    spread="$label:"
    for program in $programs; do
        spread="$spread $program $(sort -g "$work/$program.ms" | sed -n '1p;$p' | paste -sd- -) ms,"
    done
    echo "${spread%,}" >>"$work/spread.txt"
done

echo
cat "$summary"
echo
echo "the fastest and the slowest round of each:"
cat "$work/spread.txt"
echo
echo "time per configuration, (median at 1 000 000 - median at 1) / 999 999:"
for program in $programs; do
    awk -v a="$(cat "$work/$program-1-all.median")" -v b="$(cat "$work/$program-1000000-all.median")" \
        -v p="$program" 'BEGIN { printf "  %-8s %.3f us\n", p, (b - a) * 1000 / 999999 }'
done
