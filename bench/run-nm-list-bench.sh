#!/bin/bash
# `keelbar --list` over NetworkManager (KEELBAR_BACKEND=networkmanager) next to
# `nmcli connection show`, whole processes, with hyperfine, inside the sandbox of the
# real-NetworkManager test (a private bus and NetworkManager in network namespaces of their
# own, with two OpenVPN profiles): with both VPNs down, and with one connected.
#
# Usage: run-nm-list-bench.sh BUILD_FOLDER [RUNS [NM_BUILD_FOLDER]] (200 runs by default).
# BUILD_FOLDER holds keelbar; NM_BUILD_FOLDER, if given, another build (an earlier version,
# say) whose keelbar is measured too. Root only; exits 77 when the sandbox cannot run here. Prints hyperfine's
# report and each mean over nmcli's.

set -u
# The tools it needs beyond the build's; a machine that cannot install them skips below.
"$(dirname "$0")/../scripts/deps" bench || echo "could not install the tools of: bench" >&2
build=${1:?usage: run-nm-list-bench.sh BUILD_FOLDER [RUNS [NM_BUILD_FOLDER]]}
build=$(cd "$build" && pwd) || exit 1
runs=${2:-200}
keelbar=$build/bin/keelbar
export KEELBAR_BACKEND=networkmanager
commands=("nmcli connection show" "$keelbar --list")
if [ -n "${3:-}" ]; then
    whole=$(cd "$3" && pwd)/bin/keelbar
    [ -x "$whole" ] || { echo "no executable at $whole"; exit 1; }
    commands+=("$whole --list")
fi
workroot=$build/bench/nm-list
here=$(cd "$(dirname "$0")" && pwd)
[ -x "$keelbar" ] || { echo "no executable at $keelbar"; exit 1; }
for tool in hyperfine jq nmcli; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIPPED: $tool is not installed"; exit 77; }
done

# shellcheck source=../tests/nm-e2e/nm-sandbox.sh
. "$here/../tests/nm-e2e/nm-sandbox.sh"

lists_two() { [ "$(in_client "$keelbar" --list | wc -l)" -eq 2 ]; }
wait_for 30 lists_two || { echo "keelbar never listed the two VPNs"; exit 1; }

measure() {
    local label=$1
    echo "== $label (load $(uptime | sed 's/.*load average: //'))"
    in_client hyperfine -N --warmup 10 --runs "$runs" --export-json "$T/$label.json" \
        "${commands[@]}"
    jq -r '.results as $r | $r[] |
        "\(.command): mean \(.mean * 1e6 | round / 1000) ms, median \(.median * 1e6 | round / 1000) ms, \(.mean / $r[0].mean * 1000 | round / 1000)x nmcli"' \
        "$T/$label.json"
}

measure both-down
in_client "$keelbar" --connect office >/dev/null || { echo "could not connect"; exit 1; }
measure office-connected
in_client "$keelbar" --disconnect office >/dev/null
