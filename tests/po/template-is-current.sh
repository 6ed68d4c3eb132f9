#!/usr/bin/env bash
# Regenerates the translation template from the sources into the build tree and checks that
# po/keelbar.pot holds exactly its texts (a text added to the code and not to the template
# fails here), that every translation translates every text, none fuzzy, and that msgfmt finds
# every translation keeping the %1, %2, … of its English text.
set -uo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)

for tool in xgettext msgcmp msgfmt; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is missing (the gettext package): skipped"
        exit 77
    fi
done

fresh=$build_dir/po/keelbar.pot
mkdir -p "$build_dir/po"
cmake -DXGETTEXT="$(command -v xgettext)" -DSOURCES="$source_dir/src" -DDATA="$source_dir/data" -DOUTPUT="$fresh" \
    -DVERSION=0 -P "$source_dir/po/Template.cmake" || exit 1
committed=$source_dir/po/keelbar.pot
failures=0

if ! msgcmp --use-untranslated "$committed" "$fresh"; then
    echo "FAIL: the sources have texts po/keelbar.pot lacks: run cmake --build BUILD --target keelbar_pot"
    failures=$((failures + 1))
fi
if ! msgcmp --use-untranslated "$fresh" "$committed"; then
    echo "FAIL: po/keelbar.pot has texts the sources no longer use: run cmake --build BUILD --target keelbar_pot"
    failures=$((failures + 1))
fi
for po in "$source_dir"/po/*.po; do
    if ! msgcmp "$po" "$fresh"; then
        echo "FAIL: $(basename "$po") leaves texts untranslated or fuzzy"
        failures=$((failures + 1))
    fi
    if ! msgfmt --check -o /dev/null "$po"; then
        echo "FAIL: msgfmt --check finds faults in $(basename "$po")"
        failures=$((failures + 1))
    fi
done
[[ $failures -eq 0 ]] && echo "ok: the template is current and every translation is complete"
[[ $failures -eq 0 ]]
