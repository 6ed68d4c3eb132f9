# Sourced first by the scripts that check keelbar against the real NetworkManager: their
# arguments' checks, the skip for a keelbar built to always run a configured tool, and the
# tally of checks that `finish` reports and ends with.
# The sourcing script passes its own arguments and sets `usage` before sourcing.

keelbar=${1:?$usage}
if [ -n "${4:-}" ]; then
    echo "SKIPPED: keelbar was built to always run $4"
    exit 77
fi
failures=0
passes=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

pass() {
    echo "ok: $*"
    passes=$((passes + 1))
}

# Says how the checks went and ends with 0 only when none failed.
finish() {
    echo "$passes passed, $failures failed"
    [ "$failures" -eq 0 ]
    exit
}
