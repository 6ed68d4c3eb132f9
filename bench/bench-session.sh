# Sourced by the measuring scripts (POSIX sh): checks for what a run needs, and a private
# folder for everything the measured programs write.

# Exits 1 naming the first PROGRAM that is not an executable: the build is incomplete.
needs_programs() {
    for program; do
        [ -x "$program" ] || { echo "no executable at $program"; exit 1; }
    done
}

# Exits 77 (skipped) naming the first TOOL that is not installed.
needs_tools() {
    for tool; do
        command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
    done
}

# The 1-minute, 5-minute and 15-minute load, as the figures are told beside it.
load() { uptime | sed 's/.*load average: //'; }

# The median of hyperfine's command number INDEX in its JSON export FILE, in ms.
median_ms() { jq -r --argjson i "$2" '.results[$i].median * 1e6 | round / 1000' "$1"; }

# A over B, to two places.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# The median of the numbers on standard input, one a line.
median() { sort -g | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The stand-in's state of COUNT configurations, "VPN 0" on, into FILE (the stand-in's state by
# default): all disconnected, or with `first-connected` the first one connected. Configuration
# N's identifier is `standin_id N`; its address 10.x.y.2.
# Usage: write_standin_state COUNT [FILE [first-connected]]
write_standin_state() {
    awk -v count="$1" -v first="${3:-}" 'BEGIN {
        print "keelbar-scutil-standin-state 1"; print "delay 0"
        for (i = 0; i < count; i++) {
            printf "configuration %08X-1D2F-4A5B-9C8D-7E6F5A4B3C2D normal %s 0 10.%d.%d.2 VPN %d\n",
                i, (i == 0 && first == "first-connected" ? "connected" : "disconnected"),
                int(i / 250) % 250, i % 250, i
        }
        print "end" }' >"${2:-$KEELBAR_STANDIN_STATE}"
}
standin_id() { printf '%08X-1D2F-4A5B-9C8D-7E6F5A4B3C2D' "$1"; }

# Makes $work, a temporary folder named after NAME and removed at exit, and points HOME, the
# XDG folders and the stand-in's state into it.
private_folders() {
    work=$(mktemp -d "${TMPDIR:-/tmp}/keelbar-$1.XXXXXX")
    trap 'rm -rf "$work"' EXIT
    mkdir -p "$work/home" "$work/runtime"
    chmod 700 "$work/runtime"
    export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
    export XDG_STATE_HOME="$work/home/.state" XDG_RUNTIME_DIR="$work/runtime"
    export KEELBAR_STANDIN_STATE="$work/standin.state"
}
