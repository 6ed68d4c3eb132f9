# Sourced by the command-line scripts that drive the real keelbar executable against the demo
# stand-in: skips when keelbar was built for another tool, and gives the run a scratch folder
# for the stand-in's state and a switch lock of its own. The sourcing script sets `keelbar`,
# `standin` and `configured` (the tool keelbar was built to run, empty for the stand-in).

if [[ -n $configured && $configured != "$standin" ]]; then
    echo "keelbar was built to run $configured, not the stand-in: skipped"
    exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export KEELBAR_STANDIN_STATE=$scratch/state
export KEELBAR_BACKEND=demo
export XDG_RUNTIME_DIR=$scratch/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
failures=0
