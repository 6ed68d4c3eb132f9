#!/bin/sh
# Whether linking the C++ runtime statically still pays: process starts of two builds of the
# same commit, one with -DKEELBAR_STATIC_RUNTIME=ON and one with OFF, side by side with
# hyperfine in one run: `keelbar --version` (a start and nothing else), the stand-in's
# `--nc list`, and a whole `keelbar --list` on the demo (keelbar and the stand-in), with
# /bin/true as the floor of any process start.
#
# Usage: run-runtime-bench.sh STATIC_BUILD DYNAMIC_BUILD [RUNS] (1000 by default). The
# stand-in's state, HOME and the XDG folders are in a temporary folder.
set -u
# The tools it needs beyond the build's; a machine that cannot install them skips below.
"$(dirname "$0")/../scripts/deps" bench || echo "could not install the tools of: bench" >&2
static=${1:?usage: run-runtime-bench.sh STATIC_BUILD DYNAMIC_BUILD [RUNS]}
dynamic=${2:?usage: run-runtime-bench.sh STATIC_BUILD DYNAMIC_BUILD [RUNS]}
static=$(cd "$static" && pwd) || exit 1
dynamic=$(cd "$dynamic" && pwd) || exit 1
runs=${3:-1000}
. "$(dirname "$0")/bench-session.sh"
needs_programs "$static/bin/keelbar" "$static/libexec/keelbar/scutil-standin" \
    "$dynamic/bin/keelbar" "$dynamic/libexec/keelbar/scutil-standin"
ldd "$static/bin/keelbar" | grep -q libstdc++ && { echo "$static links the C++ runtime dynamically"; exit 1; }
ldd "$dynamic/bin/keelbar" | grep -q libstdc++ || { echo "$dynamic links the C++ runtime statically"; exit 1; }
needs_tools hyperfine jq

private_folders runtime-bench
export KEELBAR_BACKEND=demo

echo "== $(uptime | sed 's/.*load/load/')"
hyperfine -N --warmup 50 --runs "$runs" --export-json "$work/runtime.json" /bin/true \
    "$static/bin/keelbar --version" "$dynamic/bin/keelbar --version" \
    "$static/libexec/keelbar/scutil-standin --nc list" "$dynamic/libexec/keelbar/scutil-standin --nc list" \
    "$static/bin/keelbar --list" "$dynamic/bin/keelbar --list"
# Each pair: the dynamic build's mean over the static build's.
jq -r '"/bin/true: \(.results[0].mean * 1e6 | round / 1000) ms"' "$work/runtime.json"
jq -r '.results as $r | [1, 3, 5][] as $i |
    "\($r[$i + 1].command | sub(".*/"; "")): static \($r[$i].mean * 1e6 | round / 1000) ms, dynamic \($r[$i + 1].mean * 1e6 | round / 1000) ms, dynamic/static \($r[$i + 1].mean / $r[$i].mean * 100 | round / 100)x"' \
    "$work/runtime.json"
