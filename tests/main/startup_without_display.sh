#!/usr/bin/env bash
# The answers that come before anything starts: --help and --version without a display, a
# command line that asks for nothing the program does, and a start for the tray where no
# display answers. None of them may write a file.
set -uo pipefail
keelbar=$1
licence=$(dirname "$0")/../../LICENSE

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
        ! grep -qF -- '-V | --version' "$scratch/out" || [[ -s $scratch/err ]]; then
        fail "$word: not the usage text"
    else
        echo "ok: $word prints the usage, status 0"
    fi
done

copyright=$(grep -m1 '^Copyright ' "$licence")
for word in --version -V; do
    run "$keelbar" "$word"
    status=$?
    if [[ $status != 0 ]] || ! head -1 "$scratch/out" | grep -qE '^keelbar [0-9]+\.[0-9]+\.[0-9]+$' ||
        [[ $(sed -n 2p "$scratch/out") != "$copyright" ]] ||
        [[ $(sed -n 3p "$scratch/out") != "License: MIT" ]] || [[ -s $scratch/err ]]; then
        fail "$word: status $status"
    else
        echo "ok: $word prints \"$(head -3 "$scratch/out" | paste -sd '|')\", status 0"
    fi
done

# Usage errors end at once with status 2 and two lines on standard error, and start no tray:
# the offscreen platform needs no display, so a tray started by mistake would run until the
# timeout ends it, and would register its login item in the private HOME.
mkdir -m 700 "$scratch/usage-runtime"
while IFS='|' read -r arguments message; do
    # shellcheck disable=SC2086
    run QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch/usage-runtime" \
        XDG_CONFIG_HOME="$scratch/home/.config" timeout 20 "$keelbar" $arguments
    status=$?
    if [[ $status != 2 || -s $scratch/out ]] ||
        [[ $(cat "$scratch/err") != "$message"$'\n'"Try 'keelbar --help'." ]]; then
        fail "keelbar $arguments: status $status"
    else
        echo "ok: keelbar $arguments: status 2, $message"
    fi
done <<'EOF'
--bogus|keelbar: unknown option '--bogus'
-x|keelbar: unknown option '-x'
list|keelbar: extra operand 'list'
--Connect Office|keelbar: unknown option '--Connect'
--connect Office --bogus|keelbar: unknown option '--bogus'
--list --json|keelbar: unknown option '--json'
--connect Office --disconnect Home|keelbar: '--disconnect' must be the first argument
-platform offscreen --list|keelbar: '--list' must be the first argument
-session|keelbar: option '-session' requires an argument
EOF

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
