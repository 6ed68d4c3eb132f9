#!/usr/bin/env bash
# The answers that come before anything starts: --help and --version without a display, and a
# start for the tray where no display answers. None of them may write a file.
set -uo pipefail
keelbar=$1

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home"
failures=0

fail() {
    echo "FAIL: $*"
    echo "--- stdout:"; cat "$scratch/out"
    echo "--- stderr:"; cat "$scratch/err"
    failures=$((failures + 1))
}

# Runs keelbar in an environment of only a private HOME and the given variables.
run() {
    env -i HOME="$scratch/home" PATH=/usr/bin:/bin "$@" >"$scratch/out" 2>"$scratch/err"
}

written() { (cd "$scratch/home" && find . -mindepth 1 | sort); }

for word in --help -h; do
    run "$keelbar" "$word" extra words
    status=$?
    if [[ $status != 0 ]]; then
        fail "$word: status $status"
    elif ! grep -q -- '--connect NAME' "$scratch/out" || ! grep -q '^  3  ' "$scratch/out" ||
        ! grep -q 'KEELBAR_BACKEND' "$scratch/out" || [[ -s $scratch/err ]]; then
        fail "$word: not the usage text"
    else
        echo "ok: $word prints the usage, status 0"
    fi
done

for word in --version -V; do
    run "$keelbar" "$word"
    status=$?
    if [[ $status != 0 ]] || ! grep -qE '^keelbar [0-9]+\.[0-9]+\.[0-9]+$' "$scratch/out" ||
        [[ $(wc -l <"$scratch/out") != 1 ]]; then
        fail "$word: status $status"
    else
        echo "ok: $word prints \"$(cat "$scratch/out")\", status 0"
    fi
done

if env -i HOME="$scratch/home" "$keelbar" --help >/dev/full 2>"$scratch/err"; then
    fail "--help into a full disk succeeded"
else
    echo "ok: --help into a full disk fails: $(cat "$scratch/err")"
fi

# No display named, a display where nothing listens, a Wayland socket that is gone.
mkdir -m 700 "$scratch/runtime"
for environment in "" "DISPLAY=:4711" "WAYLAND_DISPLAY=wayland-gone XDG_RUNTIME_DIR=$scratch/runtime" \
    "QT_QPA_PLATFORM=xcb"; do
    # shellcheck disable=SC2086
    run $environment XDG_CONFIG_HOME="$scratch/home/.config" "$keelbar"
    status=$?
    lines=$(wc -l <"$scratch/err")
    if [[ $status != 1 || $lines != 1 ]] || ! grep -q -- '--list' "$scratch/err" ||
        [[ -s $scratch/out ]]; then
        fail "tray without a display (${environment:-nothing set}): status $status, $lines lines"
    else
        echo "ok: tray without a display (${environment:-nothing set}): status 1, $(cat "$scratch/err")"
    fi
done

if [[ -n $(written) ]]; then
    echo "FAIL: files were written:"
    written
    failures=$((failures + 1))
else
    echo "ok: nothing was written"
fi

echo "$failures failed"
[[ $failures == 0 ]]
