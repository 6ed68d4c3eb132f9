#!/bin/sh
# The command line next to its floor: a static program that spawns the tool once with
# posix_spawn, copies its output and waits (keelbar_spawn_copy_floor), against the stand-in
# with 1, 100 and 10 000 configurations (all down), beside
#   keelbar --list            (the tool's list, and nothing connected to ask the status of)
#   keelbar --toggle nosuch   (the same list, then the message that nothing matches)
#   keelbar --version         (a start and nothing else)
# Wall time with hyperfine, ROUNDS rounds of RUNS runs of each program, the programs' order
# turned by one at every round so that the machine's changing load falls on all of them
# alike; the median is of all runs of a program. Then the page faults (minor, /usr/bin/time
# %R, the process's and the tool's it waited for) of FAULT_RUNS runs of each program,
# interleaved, their median. With OTHER_BUILD (an earlier commit, say), its keelbar's three
# commands are measured in the same rounds, against the same stand-in.
#
# Usage: run-cli-floor.sh BUILD_FOLDER [ROUNDS [RUNS [FAULT_RUNS [OTHER_BUILD]]]] (20, 25 and 50
# by default). The stand-in's state, HOME and the XDG folders are in a temporary folder.
set -u
"$(dirname "$0")/../scripts/deps" bench || echo "could not install the tools of: bench" >&2
build=${1:?usage: run-cli-floor.sh BUILD_FOLDER [ROUNDS [RUNS [FAULT_RUNS [OTHER_BUILD]]]]}
build=$(cd "$build" && pwd) || exit 1
rounds=${2:-20}
runs=${3:-25}
fault_runs=${4:-50}
other=${5:-}
[ -n "$other" ] && { other=$(cd "$other" && pwd) || exit 1; }
keelbar=$build/bin/keelbar
standin=$build/libexec/keelbar/scutil-standin
floor=$build/bin/keelbar_spawn_copy_floor
. "$(dirname "$0")/bench-session.sh"
needs_programs "$keelbar" "$standin" "$floor" ${other:+"$other/bin/keelbar"}
needs_tools hyperfine jq /usr/bin/time
ldd "$floor" >/dev/null 2>&1 && { echo "$floor is not linked statically"; exit 1; }

private_folders cli-floor
export KEELBAR_BACKEND=tool KEELBAR_SCUTIL="$standin"

# The programs, one a line, in the order of the table; `program K` is the Kth, from 0.
programs=$work/programs
names="floor --list --toggle_nosuch --version"
{
    echo "$floor $standin --nc list"
    for build_keelbar in "$keelbar" ${other:+"$other/bin/keelbar"}; do
        echo "$build_keelbar --list"
        echo "$build_keelbar --toggle nosuch"
        echo "$build_keelbar --version"
    done
} >"$programs"
[ -n "$other" ] && names="$names other:--list other:--toggle_nosuch other:--version"
count=$(wc -l <"$programs")
program() { sed -n "$(($1 + 1))p" "$programs"; }

# The median of a list of numbers, one a line.

summary=$work/summary.txt
for n in 1 100 10000; do
    write_standin_state "$n"
    [ "$("$keelbar" --list | wc -l)" -eq "$n" ] || { echo "keelbar did not list $n"; exit 1; }
    [ "$("$floor" "$standin" --nc list | wc -l)" -eq $((n + 1)) ] || { echo "no floor listing"; exit 1; }
    echo "== $n configurations (load $(load))"
    load_before=$(load)
    round=0
    while [ "$round" -lt "$rounds" ]; do
        set --
        k=0
        while [ "$k" -lt "$count" ]; do
            set -- "$@" "$(program $(((k + round) % count)))"
            k=$((k + 1))
        done
        # -i: `--toggle nosuch` ends with status 2, as it should.
        hyperfine -N -i --warmup 3 --runs "$runs" --export-json "$work/round.json" "$@" \
            >/dev/null 2>&1 || { echo "hyperfine failed"; exit 1; }
        k=0
        while [ "$k" -lt "$count" ]; do
            jq -r --argjson i "$k" '.results[$i].times[] * 1000' "$work/round.json" \
                >>"$work/times-$n-$(((k + round) % count))"
            k=$((k + 1))
        done
        round=$((round + 1))
    done
    run=0
    while [ "$run" -lt "$fault_runs" ]; do
        k=0
        while [ "$k" -lt "$count" ]; do
            # shellcheck disable=SC2046 # the program's words
            /usr/bin/time -f %R -o "$work/faults" $(program "$k") >/dev/null 2>&1
            # time says first when a status is not 0.
            tail -n 1 "$work/faults" >>"$work/faults-$n-$k"
            k=$((k + 1))
        done
        run=$((run + 1))
    done
    floor_ms=$(median <"$work/times-$n-0")
    line=$(printf '%6s' "$n")
    k=0
    for name in $names; do
        ms=$(median <"$work/times-$n-$k")
        faults=$(median <"$work/faults-$n-$k")
        line="$line | $(printf '%7.3f ms %5sx %5s faults' "$ms" "$(ratio "$ms" "$floor_ms")" "$faults")"
        k=$((k + 1))
    done
    echo "$line | $load_before -> $(load)" >>"$summary"
done

echo
echo "== medians of $((rounds * runs)) runs (page faults: of $fault_runs), ratios to the floor"
echo "     N | $(for name in $names; do printf '%-29s | ' "$name"; done)load"
cat "$summary"
