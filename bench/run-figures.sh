#!/bin/sh
# The cost figures of one build, side by side in one run: the command line against the tool
# (run-list-bench.sh), the program's own work per refresh next to the tool's run, posix_spawn
# next to fork and exec from a large process, and the load of 1 000 configurations (parsing,
# refreshing, rebuilding the menu). Each benchmark runs REPETITIONS times; the medians are
# summed up at the end, each with the load average when it was taken.
#
# Usage: run-figures.sh BUILD_FOLDER [REPETITIONS] (5 by default). Writes only to a temporary
# folder. The real-NetworkManager figures (run-nm-list-bench.sh, root) and the tray
# application's idle and soak figures (run-tray-soak.sh, ten minutes) are separate.
set -u
# The tools it needs beyond the build's; a machine that cannot install them skips below.
"$(dirname "$0")/../scripts/deps" bench || echo "could not install the tools of: bench" >&2
build=${1:?usage: run-figures.sh BUILD_FOLDER [REPETITIONS]}
build=$(cd "$build" && pwd) || exit 1
repetitions=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bin
. "$(dirname "$0")/bench-session.sh"
needs_programs "$bin/keelbar_refresh_bench" "$bin/keelbar_spawn_bench" \
    "$bin/keelbar_parse_bench" "$bin/keelbar_menu_bench"
needs_tools jq

private_folders figures
export TMPDIR="$work"


# Runs one benchmark program, its medians into $work/NAME.json.
run() {
    name=$1
    shift
    echo "== $name (load $(load))"
    "$bin/$name" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
        --benchmark_enable_random_interleaving=true --benchmark_out="$work/$name.json" \
        --benchmark_out_format=json "$@" 2>&1 | grep -v '^qt\.'
    load >"$work/$name.load"
}

# The median of one benchmark: FIELD (real_time, cpu_time or a counter) in microseconds for
# times.
median() {
    jq -r --arg name "$2" --arg field "$3" '.benchmarks[] |
        select(.run_name == $name and .aggregate_name == "median") |
        (if $field == "real_time" or $field == "cpu_time" then
            (.[$field] * ({"ns": 0.001, "us": 1, "ms": 1000, "s": 1e6}[.time_unit]))
         else .[$field] end)' "$work/$1.json" | head -n 1
}
# EXPRESSION over B, to three places (bc works out the expression).
quotient() { printf '%.3f' "$(echo "scale=6; $1 / $2" | bc)"; }
us() { printf '%.1f us' "$1"; }

"$here/run-list-bench.sh" "$build" 500 | tee "$work/list.txt" | grep -E '^==|x the tool'
run keelbar_refresh_bench
run keelbar_spawn_bench
run keelbar_parse_bench --benchmark_filter='parseList/1000$'
run keelbar_menu_bench --benchmark_min_time=2

tool_wall=$(median keelbar_refresh_bench toolAlone/1 real_time)
tool_cpu=$(median keelbar_refresh_bench toolAlone/1 childCPU_us)
own_cpu=$(median keelbar_refresh_bench refreshOwnWork/1 cpu_time)
refresh_wall=$(median keelbar_refresh_bench refreshWithTool/1 real_time)
spawn=$(median keelbar_spawn_bench posixSpawn/heldMB:200/real_time real_time)
fork=$(median keelbar_spawn_bench forkAndExec/heldMB:200/real_time real_time)
spawn0=$(median keelbar_spawn_bench posixSpawn/heldMB:0/real_time real_time)
fork0=$(median keelbar_spawn_bench forkAndExec/heldMB:0/real_time real_time)

echo
echo "== medians of $repetitions repetitions"
echo "tool run (wall): $(us "$tool_wall"); its CPU: $(us "$tool_cpu"); refresh with the tool (wall): $(us "$refresh_wall")"
echo "own work per refresh (CPU): $(us "$own_cpu") = $(quotient "100 * $own_cpu" "$tool_wall") % of the tool's run (wall), $(quotient "100 * $own_cpu" "$tool_cpu") % of its CPU  (load $(cat "$work/keelbar_refresh_bench.load"))"
echo "posix_spawn from 200 MB: $(us "$spawn"), fork+exec: $(us "$fork"), ratio $(quotient "$spawn" "$fork"); from 0 MB: $(us "$spawn0") and $(us "$fork0")  (load $(cat "$work/keelbar_spawn_bench.load"))"
echo "parse 1 000 list lines: $(us "$(median keelbar_parse_bench parseList/1000 cpu_time)")  (load $(cat "$work/keelbar_parse_bench.load"))"
echo "refresh 1 000 configurations (own work): $(us "$(median keelbar_refresh_bench refreshManyConfigurations/1000 cpu_time)")"
for n in 3 100 300 1000; do
    echo "menu rebuild, $n rows: $(us "$(median keelbar_menu_bench rebuildMenu/$n cpu_time)")"
done
for n in 3 1000; do
    echo "menu rebuild and layout, $n rows: $(us "$(median keelbar_menu_bench rebuildAndLayOutMenu/$n cpu_time)")  (load $(cat "$work/keelbar_menu_bench.load"))"
done
