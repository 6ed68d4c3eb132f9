#!/usr/bin/env bash
# Regenerates the translation template from the sources, the launcher entry and the metainfo
# into the build tree and checks that po/keelbar.pot holds exactly its texts (a text added to
# the code and not to the template fails here), that po/LINGUAS and the catalogues name the same
# languages, that every translation translates every text, none fuzzy, and that msgfmt finds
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

# AppStream installs the rules by which xgettext finds the metainfo's translatable elements.
if ! command -v appstreamcli >/dev/null; then
    echo "appstream is missing (xgettext's rules for the metainfo): skipped"
    exit 77
fi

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
# Every language po/LINGUAS names, which the build compiles and merges into the launcher entry
# and the metainfo, and no catalogue it leaves out.
languages=$(sed 's/#.*//' "$source_dir/po/LINGUAS" | tr -s ' \t' '\n' | sed '/^$/d')
for po in "$source_dir"/po/*.po; do
    language=$(basename "$po" .po)
    if ! grep -qxF "$language" <<<"$languages"; then
        echo "FAIL: po/LINGUAS does not name $language, so the build leaves $(basename "$po") out"
        failures=$((failures + 1))
    fi
done
for language in $languages; do
    po=$source_dir/po/$language.po
    if [[ ! -f $po ]]; then
        echo "FAIL: po/LINGUAS names $language, which has no po/$language.po"
        failures=$((failures + 1))
        continue
    fi
    if ! grep -qxF "\"Language: $language\\n\"" "$po"; then
        echo "FAIL: $(basename "$po") does not say it is the $language translation"
        failures=$((failures + 1))
    fi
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
