#!/usr/bin/env bash
# Builds the Debian source and binary packages from the checkout as a packager would
# (scripts/package: dpkg-buildpackage -us -uc on a copy of the checkout, then lintian on the
# .changes, which fails on any error or warning), twice, in folders of different names and
# depths, and checks what a distribution checks: the .dsc and the -dbgsym package are built,
# the relations name what the program loads and asks for at run time, the desktop's files
# validate, the program runs from the unpacked package, no installed file names the folder
# it was built in, and both builds give the same packages byte for byte.
# The tests are left to the suite (nocheck), which runs them already. Skipped (77) when the
# package's build dependencies, lintian or the validators are not installed.
#
# Usage: debian_package.sh SOURCE_DIR VERSION
set -uo pipefail
source_dir=$1 version=$2

for tool in dpkg-buildpackage dpkg-checkbuilddeps lintian desktop-file-validate appstreamcli git; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed (scripts/deps install)"; exit 77; }
done
if ! unmet=$(cd "$source_dir" && dpkg-checkbuilddeps 2>&1); then
    echo "skipped: $unmet (scripts/package installs them)"
    exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# Each group of checks ends in ok, said only when none of the group failed.
group_failures=0
ok() {
    ((failures == group_failures)) && echo "ok: $*"
    group_failures=$failures
}

jobs=$(nproc)
((jobs > 4)) && jobs=4
export DEB_BUILD_OPTIONS="nocheck parallel=$jobs"
first=$scratch/one
second=$scratch/another/deeper
for folder in "$first" "$second"; do
    if ! package=$(KEELBAR_PACKAGE_BUILD_DIR=$folder "$source_dir/scripts/package" 2>"$scratch/package.err"); then
        cat "$scratch/package.err"
        echo "FAIL: scripts/package in $folder"
        exit 1
    fi
    [[ $package == "$folder"/keelbar_"$version"_*.deb && -f $package ]] ||
        fail "scripts/package printed '$package', not the path of the package it built"
done
ok "dpkg-buildpackage -us -uc built the packages twice, and lintian finds no error or warning in the .changes"

changes=$(ls "$first"/keelbar_"$version"_*.changes)
# The files that the .changes lists: the source package, the program's and its symbols'.
listed=$(sed -n '/^Files:/,/^[^ ]/p' "$changes" | awk 'NF == 5 {print $5}')
for wanted in "keelbar_$version.dsc" "keelbar_$version.tar.xz" "keelbar_${version}_.*\.deb" \
    "keelbar-dbgsym_${version}_.*\.deb"; do
    grep -qx "$wanted" <<<"$listed" || fail "the .changes lists no $wanted: $listed"
done
grep -qx 'Format: 3.0 (native)' "$first/keelbar_$version.dsc" ||
    fail "the .dsc is not of the source format 3.0 (native)"
ok "the .changes lists the .dsc, the source, the package and its -dbgsym package"

package=$(ls "$first"/keelbar_"$version"_*.deb)
field() { dpkg-deb -f "$package" "$1"; }
[[ $(field Version) == "$version" ]] ||
    fail "the package's version $(field Version) (debian/changelog) is not the project's $version"
depends=$(field Depends)
for needed in libc6 libqt6widgets6 libsystemd0 qt6-qpa-plugins libqt6svg6; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
recommends=$(field Recommends)
for needed in "| polkit-1-auth-agent" "default-dbus-session-bus | dbus-session-bus" qt6-wayland \
    network-manager qt6-translations-l10n; do
    [[ $recommends == *"$needed"* ]] || fail "Recommends lacks $needed: $recommends"
done
[[ $(field Suggests) == *wl-clipboard* ]] || fail "Suggests lacks wl-clipboard: $(field Suggests)"
ok "version $version; Depends: $depends; Recommends: $recommends; Suggests: $(field Suggests)"

unpacked=$scratch/unpacked
dpkg-deb -x "$package" "$unpacked"
for file in usr/bin/keelbar usr/share/doc/keelbar/copyright usr/share/doc/keelbar/changelog.gz \
    usr/share/man/man1/keelbar.1.gz usr/share/bash-completion/completions/keelbar; do
    [[ -f $unpacked/$file ]] || fail "the package lacks /$file"
done
module=$(find "$unpacked/usr/lib" -name keelbar-menubar.so)
[[ -n $module ]] || fail "the package lacks the menu-bar module"
# The NetworkManager back end is a module of its own, and only it links libsystemd, so that
# command-line runs of other back ends never load it.
nm_module=$(find "$unpacked/usr/lib" -name keelbar-networkmanager.so)
[[ -n $nm_module ]] || fail "the package lacks the NetworkManager module"
if objdump -p "$unpacked/usr/bin/keelbar" | grep -q 'NEEDED *libsystemd'; then
    fail "/usr/bin/keelbar links libsystemd itself"
fi
[[ -z $nm_module ]] || objdump -p "$nm_module" | grep -q 'NEEDED *libsystemd' ||
    fail "the NetworkManager module does not link libsystemd"
extra=$(find "$unpacked" \( -name scutil-standin -o -name LICENSE \) -printf '/%P ')
[[ -z $extra ]] || fail "the package holds what it should not: $extra"
ok "the package holds the program, its modules ${module#"$unpacked"} and ${nm_module#"$unpacked"} and the documentation, no stand-in"

desktop=$(find "$unpacked/usr/share/applications" -name '*.desktop')
metainfo=$(find "$unpacked/usr/share/metainfo" -name '*.metainfo.xml')
app_id=$(basename "$desktop" .desktop)
messages=$(desktop-file-validate "$desktop" 2>&1)
[[ -z $messages ]] || fail "desktop-file-validate: $messages"
appstreamcli validate --pedantic --no-net "$metainfo" >"$scratch/as.log" 2>&1
if grep -qE '^[EWIP]: ' "$scratch/as.log"; then
    fail "appstreamcli validate --pedantic finds issues: $(cat "$scratch/as.log")"
fi
[[ $metainfo == */$app_id.metainfo.xml ]] && grep -q "<id>$app_id</id>" "$metainfo" &&
    [[ -f $unpacked/usr/share/icons/hicolor/scalable/apps/$app_id.svg ]] ||
    fail "the entry, the metainfo and the icon are not all named $app_id"
ok "$app_id: the entry passes desktop-file-validate, the metainfo appstreamcli validate --pedantic"

export HOME=$scratch/home XDG_RUNTIME_DIR=$scratch/runtime
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
[[ $("$unpacked/usr/bin/keelbar" --version | head -n 1) == "keelbar $version" ]] ||
    fail "the packaged keelbar does not answer --version with $version"

# The folders it was built in: a path of theirs in an installed file would make the build
# depend on where it ran, and point at a folder that the installed program cannot have.
baked=$(grep -rlF -e "$first" -e "$second" "$unpacked" | sed "s|^$unpacked||")
[[ -z $baked ]] || fail "installed files name the folder they were built in: $baked"
ok "the packaged keelbar runs, and no installed file names its build folder"

for built in "$first"/*.deb; do
    name=$(basename "$built")
    if ! cmp -s "$built" "$second/$name"; then
        mkdir -p "$scratch/one-tree/$name" "$scratch/other-tree/$name"
        dpkg-deb -R "$built" "$scratch/one-tree/$name"
        dpkg-deb -R "$second/$name" "$scratch/other-tree/$name"
        fail "$name differs between the two builds: $(diff -rq --no-dereference "$scratch/one-tree/$name" \
            "$scratch/other-tree/$name" | sed "s|$scratch/||g")"
        if command -v diffoscope >/dev/null 2>&1; then
            diffoscope --max-report-size 200000 "$built" "$second/$name"
        fi
    fi
done
ok "the two builds give the same $(ls "$first"/*.deb | xargs -n1 basename | tr '\n' ' ')byte for byte"

echo "$failures failed"
[[ $failures == 0 ]]
