#!/bin/sh
# The command line's cost as the configurations grow, whole processes with hyperfine, each
# next to its baseline in the same run. The tool is the stand-in, given a state of N
# configurations ("VPN 0" to "VPN N-1", all down, switches taking no time), for N = 1, 10,
# 100, 1 000 and 10 000:
#   keelbar --list              next to the stand-in's own `--nc list` (the same output)
#   keelbar --toggle nosuch     next to keelbar --list of the same state
#   keelbar --connect "VPN N-1" next to the stand-in alone running what keelbar asks of it
#                               (`--nc start`, `--nc list`, `--nc status`), through sh -c
# Then the peak memory (maximum resident set, /usr/bin/time) of `keelbar --list` against a
# tool that prints a prepared listing of 1 000 000 lines, next to the listing's size: lines
# the list pattern skips (services without the asterisk of enabled ones), and lines that are
# all configurations; and the same for a listing of 3 configurations, the program's floor.
#
# Usage: run-cli-scaling.sh BUILD_FOLDER [RUNS [CONNECT_RUNS]] (50 and 10 by default). The
# stand-in's state, the listings, HOME and the XDG folders are in a temporary folder.
set -u
"$(dirname "$0")/../scripts/deps" bench || echo "could not install the tools of: bench" >&2
build=${1:?usage: run-cli-scaling.sh BUILD_FOLDER [RUNS [CONNECT_RUNS]]}
build=$(cd "$build" && pwd) || exit 1
runs=${2:-50}
connect_runs=${3:-10}
keelbar=$build/bin/keelbar
standin=$build/libexec/keelbar/scutil-standin
. "$(dirname "$0")/bench-session.sh"
needs_programs "$keelbar" "$standin"
needs_tools hyperfine jq /usr/bin/time

private_folders cli-scaling
export KEELBAR_BACKEND=tool KEELBAR_SCUTIL="$standin"

summary=$work/summary.txt
for n in 1 10 100 1000 10000; do
    write_standin_state "$n"
    last="VPN $((n - 1))"
    id=$(standin_id $((n - 1)))
    listed=$("$keelbar" --list | wc -l)
    [ "$listed" -eq "$n" ] || { echo "keelbar listed $listed of $n configurations"; exit 1; }
    "$keelbar" --toggle nosuch >/dev/null 2>&1
    [ $? -eq 2 ] || { echo "--toggle nosuch did not end with status 2"; exit 1; }
    "$keelbar" --connect "$last" >/dev/null || { echo "could not connect $last"; exit 1; }
    "$standin" --nc stop "$id" >/dev/null

    echo "== $n configurations (load $(load))"
    # -i: `--toggle nosuch` ends with status 2, as it should (checked above).
    hyperfine -N -i --warmup 5 --runs "$runs" --export-json "$work/list-$n.json" \
        "$standin --nc list" "$keelbar --list" "$keelbar --toggle nosuch"
    hyperfine -N --warmup 1 --runs "$connect_runs" --export-json "$work/connect-$n.json" \
        --prepare "$standin --nc stop $id" "$keelbar --connect '$last'" \
        --prepare "$standin --nc stop $id" \
        "sh -c '$standin --nc start $id && $standin --nc list && $standin --nc status $id'"

    tool=$(median_ms "$work/list-$n.json" 0)
    list=$(median_ms "$work/list-$n.json" 1)
    toggle=$(median_ms "$work/list-$n.json" 2)
    connect=$(median_ms "$work/connect-$n.json" 0)
    alone=$(median_ms "$work/connect-$n.json" 1)
    printf '%6s | %9s | %9s = %5sx | %9s = %5sx --list | %9s | %9s = %5sx | %s\n' "$n" \
        "$tool" "$list" "$(ratio "$list" "$tool")" "$toggle" "$(ratio "$toggle" "$list")" \
        "$alone" "$connect" "$(ratio "$connect" "$alone")" "$(load)" >>"$summary"
done

# Peak memory of `keelbar --list` against a tool that prints the file $1, next to its size, in
# the summary as $2.
peak() {
    printf '#!/bin/sh\nexec cat %s\n' "$1" >"$work/prepared-tool"
    chmod +x "$work/prepared-tool"
    KEELBAR_SCUTIL="$work/prepared-tool" /usr/bin/time -f %M -o "$work/rss" "$keelbar" --list \
        >/dev/null || { echo "keelbar --list failed on $1"; exit 1; }
    rss=$(cat "$work/rss")
    size=$(awk -v bytes="$(wc -c <"$1")" 'BEGIN { printf "%.1f", bytes / 1024 }')
    times=-
    [ "$(wc -c <"$1")" -gt 1048576 ] && times="$(ratio "$rss" "$size")x"
    printf '%-40s | %11s kB | %9s kB = %6s\n' "$2" "$size" "$rss" "$times" >>"$work/memory.txt"
}
# A listing of $2 lines in the tool's format, names padded as the tool pads them, each marked
# with $1: "*" for an enabled service, " " for one that is not.
listing() {
    awk -v n="$2" -v mark="$1" 'BEGIN {
        print "Available network connection services in the current set (*=enabled):"
        for (i = 0; i < n; i++)
            printf "%s (Disconnected)   %08X-1D2F-4A5B-9C8D-7E6F5A4B3C2D VPN (com.example.vpn) %-26s [VPN:com.example.vpn]\n",
                mark, i, "\"VPN " i "\""
    }'
}
echo "== peak memory (load $(load))"
listing '*' 3 >"$work/three"
peak "$work/three" "3 configurations"
listing ' ' 1000000 >"$work/skipped"
peak "$work/skipped" "1 000 000 lines, none a configuration"
rm -f "$work/skipped"
listing '*' 1000000 >"$work/many"
peak "$work/many" "1 000 000 configurations"
rm -f "$work/many"

echo
echo "== medians in ms of $runs runs ($connect_runs for --connect)"
echo "     N | tool list | keelbar --list    | --toggle nosuch          | tool alone | --connect last    | load"
cat "$summary"
echo
echo "== peak memory of keelbar --list         |      listing |       max RSS"
cat "$work/memory.txt"
