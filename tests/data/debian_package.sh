#!/usr/bin/env bash
# Builds the Debian package of this build with cpack into a temporary folder and checks it as
# a distribution would: lintian reports no error, the dependencies were computed from the
# binaries and name the Qt plugins loaded at run time, and it holds the installed files.
# Skipped (77) when lintian or dpkg-shlibdeps is not installed.
#
# Usage: debian_package.sh BUILD_DIR APP_ID
set -uo pipefail
build=$1 app_id=$2

for tool in lintian dpkg-shlibdeps dpkg-deb; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed (scripts/deps install)"; exit 77; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    echo "FAIL: cpack"
    exit 1
fi
package=$(ls "$scratch"/keelbar_*.deb)
ok "cpack built $(basename "$package")"

lintian "$package" >"$scratch/lintian.log" 2>&1
if grep -q '^E: ' "$scratch/lintian.log"; then
    fail "lintian reports errors:"
    grep '^E: ' "$scratch/lintian.log"
else
    ok "lintian reports no error ($(grep -c '^W: ' "$scratch/lintian.log") warnings)"
    grep '^W: ' "$scratch/lintian.log"
fi

depends=$(dpkg-deb -f "$package" Depends)
# The NetworkManager module brings libsystemd, where the build has it.
nm_needed=() nm_files=()
if grep -q '^KEELBAR_WITH_NETWORKMANAGER:BOOL=ON$' "$build/CMakeCache.txt"; then
    nm_needed=(libsystemd0) nm_files=(keelbar-networkmanager.so)
fi
for needed in libqt6widgets6 "${nm_needed[@]}" libc6 qt6-qpa-plugins libqt6svg6; do
    [[ $depends == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
ok "Depends: $depends"
description=$(dpkg-deb -f "$package" Description)
if [[ $(wc -l <<<"$description") -ge 3 ]] && ! awk 'length > 80' <<<"$description" | grep -q .; then
    ok "the description has a synopsis and a long description in lines of at most 80 characters"
else
    fail "the description is too short or has long lines: $description"
fi

contents=$(dpkg-deb -c "$package" | awk '{print $6}')
for file in bin/keelbar "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
    "share/icons/hicolor/scalable/apps/$app_id.svg" share/man/man1/keelbar.1.gz \
    share/bash-completion/completions/keelbar share/doc/keelbar/copyright keelbar-menubar.so \
    "${nm_files[@]}"; do
    grep -q -- "$file\$" <<<"$contents" || fail "the package lacks $file"
done
ok "the package holds $(grep -vc '/$' <<<"$contents") files, the program, its modules and the desktop's files among them"

echo "$failures failed"
[[ $failures == 0 ]]
