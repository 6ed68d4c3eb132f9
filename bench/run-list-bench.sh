#!/bin/sh
# `keelbar --list` next to the stand-in tool's own `--nc list`, whole processes, with
# hyperfine: with every configuration down (keelbar runs the tool once), and with Office
# connected (keelbar runs it twice: the list, then the status of the connected one). An empty
# program (/bin/true) is measured beside them as the floor of starting any process.
#
# Usage: run-list-bench.sh BUILD_FOLDER [RUNS] (500 by default). The stand-in's state, HOME
# and the XDG folders are in a temporary folder. Prints hyperfine's report and, per case, the
# ratio of each mean time to the tool's.
set -u
# The tools it needs beyond the build's; a machine that cannot install them skips below.
"$(dirname "$0")/../scripts/deps" bench || echo "could not install the tools of: bench" >&2
build=${1:?usage: run-list-bench.sh BUILD_FOLDER [RUNS]}
build=$(cd "$build" && pwd) || exit 1
runs=${2:-500}
keelbar=$build/bin/keelbar
standin=$build/libexec/keelbar/scutil-standin
. "$(dirname "$0")/bench-session.sh"
needs_programs "$keelbar" "$standin"
needs_tools hyperfine jq

private_folders list-bench

# Prints each command's mean and median, and its mean over the first command's.
ratios() {
    jq -r '.results as $r | $r[] |
        "\(.command): mean \(.mean * 1e6 | round / 1000) ms, median \(.median * 1e6 | round / 1000) ms, \(.mean / $r[0].mean * 1000 | round / 1000)x the tool"' "$1"
}

measure() {
    label=$1
    echo "== $label ($(uptime | sed 's/.*load/load/'))"
    hyperfine -N --warmup 30 --runs "$runs" --export-json "$work/$label.json" \
        "$standin --nc list" "$keelbar --list" /bin/true
    ratios "$work/$label.json"
}

"$standin" --standin delay 0 >/dev/null
measure all-down
"$standin" --nc start 6A4E2C1B-1D2F-4A5B-9C8D-7E6F5A4B3C2D >/dev/null
"$keelbar" --list | grep -q "Connected" || { echo "Office did not connect"; exit 1; }
measure office-connected
