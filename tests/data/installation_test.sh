#!/usr/bin/env bash
# Stages `cmake --install` of the build into a temporary DESTDIR and checks every installed
# file with the tool a desktop or a distribution would use: the launcher entry, the AppStream
# metainfo, the icons (through Qt's icon-theme lookup), the manual page, the completion of
# each shell (bash and fish by completing prepared lines against the stand-in's names), the
# licence, and the programs themselves. A file that no check covers fails.
# Skipped (77) only when a validator is not installed.
#
# Usage: installation_test.sh BUILD_DIR PREFIX APP_ID VERSION INSTALLS_DEMO INSTALLS_LICENCE KEELBAR
#        STANDIN ICON_PROBE WITH_NETWORKMANAGER LANGUAGES
# LANGUAGES are the translations' languages, separated by blanks.
set -uo pipefail
build=$1 prefix=$2 app_id=$3 version=$4 installs_demo=$5 installs_licence=$6 keelbar=$7 standin=$8
icon_probe=$9 with_networkmanager=${10}
read -r -a languages <<<"${11}"
here=$(cd "$(dirname "$0")" && pwd)

for tool in desktop-file-validate appstreamcli man rsvg-convert zsh fish; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed (scripts/deps install)"; exit 77; }
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
stage=$scratch/stage
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

if ! DESTDIR=$stage cmake --install "$build" >"$scratch/install.log" 2>&1; then
    cat "$scratch/install.log"
    fail "cmake --install"
    exit 1
fi
root=$stage$prefix
share=$root/share

# The programs' private state goes into the scratch folder.
mkdir -p "$scratch/home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config XDG_STATE_HOME=$scratch/home/.state
export XDG_RUNTIME_DIR=$scratch/runtime KEELBAR_STANDIN_STATE=$scratch/standin.state
unset DISPLAY WAYLAND_DISPLAY

# Each check names the files it covers; what is left over at the end was not checked.
checked=$scratch/checked
: >"$checked"
covers() { for file in "$@"; do echo "${file#"$stage"}" >>"$checked"; done; }

# --- the programs
program=$root/bin/keelbar
if [[ $("$program" --version | head -1) == "keelbar $version" ]] && "$program" --help | grep -q -- '--disconnect'; then
    ok "the installed keelbar answers --version and --help"
else
    fail "the installed keelbar does not answer --version and --help"
fi
covers "$program"
module=$(find "$root" -name keelbar-menubar.so)
if [[ -n $module ]] && nm -D --defined-only "$module" | grep -q ' keelbar_menu_bar_main$' &&
    ! ldd "$module" | grep -q 'not found'; then
    ok "the menu-bar module exports its entry and finds its libraries: ${module#"$stage"}"
else
    fail "the menu-bar module is missing, lacks its entry or misses libraries: ${module:-none}"
fi
covers "$module"
# libsystemd comes with the NetworkManager module, which only a run that chooses it opens.
if ldd "$program" | grep -q libsystemd; then
    fail "the installed keelbar links libsystemd itself"
fi
nm_module=$(find "$root" -name keelbar-networkmanager.so)
if [[ $with_networkmanager == ON ]]; then
    if [[ -n $nm_module ]] &&
        [[ $(nm -D --defined-only "$nm_module" | awk '$2 == "T" {print $3}') == keelbar_networkmanager_backend ]] &&
        ! ldd "$nm_module" | grep -q 'not found'; then
        ok "the NetworkManager module exports its entry alone and finds its libraries: ${nm_module#"$stage"}"
    else
        fail "the NetworkManager module is missing, exports more than its entry or misses libraries: ${nm_module:-none}"
    fi
    covers "$nm_module"
elif [[ -n $nm_module ]]; then
    fail "a build without NetworkManager installed its module: $nm_module"
fi
installed_standin=$(find "$root" -name scutil-standin)
if [[ $installs_demo == ON ]]; then
    if [[ -n $installed_standin ]] &&
        KEELBAR_BACKEND=demo "$program" --list | grep -q "^Home Lab"$'\t'; then
        ok "the installed keelbar lists the installed demo stand-in's configurations"
    else
        fail "the demo stand-in is not installed beside keelbar, or keelbar does not find it"
    fi
    covers "$installed_standin"
elif [[ -n $installed_standin ]]; then
    fail "a build that does not run the demo installs its stand-in: ${installed_standin#"$stage"}"
else
    KEELBAR_BACKEND=demo "$program" --list >/dev/null 2>"$scratch/err"
    status=$?
    if [[ $status == 3 ]] && grep -q 'scutil-standin' "$scratch/err"; then
        ok "no stand-in installed; asking for the demo says it is missing, status 3"
    else
        fail "without the stand-in, KEELBAR_BACKEND=demo gave status $status: $(cat "$scratch/err")"
    fi
fi

# --- the launcher entry
desktop=$share/applications/$app_id.desktop
if [[ ! -f $desktop ]]; then
    fail "no launcher entry at ${desktop#"$stage"}"
else
    messages=$(desktop-file-validate "$desktop" 2>&1)
    if [[ -n $messages ]]; then
        fail "desktop-file-validate: $messages"
    elif grep -qx "Icon=$app_id" "$desktop" && grep -qx 'Categories=Network;' "$desktop" &&
        grep -q '^Keywords=.*VPN;' "$desktop" && grep -q '^Exec=' "$desktop"; then
        ok "the launcher entry passes desktop-file-validate with no message"
    else
        fail "the launcher entry lacks Icon=$app_id, Categories=Network; or VPN among its Keywords"
    fi
fi
covers "$desktop"
for language in "${languages[@]}"; do
    english=$(sed -n 's/^Comment=//p' "$desktop")
    translated=$(sed -n "s/^Comment\[$language\]=//p" "$desktop")
    if grep -q "^Name\[$language\]=." "$desktop" && [[ -n $translated && $translated != "$english" ]]; then
        ok "the launcher entry has its name and comment in $language: $translated"
    else
        fail "the launcher entry lacks Name[$language] or a translated Comment[$language]"
    fi
done

# --- the metainfo
metainfo=$share/metainfo/$app_id.metainfo.xml
# Pedantic: even the hints that only a pedantic validation gives (an upper-case letter in the
# identifier among them) count, so the output must name no issue at all.
if appstreamcli validate --pedantic --no-net "$metainfo" >"$scratch/as.log" 2>&1 &&
    appstreamcli validate-tree --pedantic --no-net "$stage" >>"$scratch/as.log" 2>&1 &&
    ! grep -qE '^[EWIP]: ' "$scratch/as.log"; then
    if grep -q "<id>$app_id</id>" "$metainfo" && grep -q '<project_license>MIT</project_license>' "$metainfo" &&
        grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" &&
        grep -q "<release version=\"$version\"" "$metainfo"; then
        ok "the metainfo passes appstreamcli validate --pedantic --no-net with no issue, names the entry, licence and release"
    else
        fail "the metainfo lacks its id, the MIT licence, the launcher or the release $version"
    fi
else
    cat "$scratch/as.log"
    fail "appstreamcli rejects the metainfo"
fi
covers "$metainfo"
for language in "${languages[@]}"; do
    lang="xml:lang=\"$language\""
    paragraphs=$(grep -c "<p $lang>" "$metainfo")
    if grep -q "<name $lang>" "$metainfo" && grep -q "<summary $lang>" "$metainfo" &&
        [[ $paragraphs -eq $(grep -c '<p>' "$metainfo") ]]; then
        ok "the metainfo has its name, summary and each of its $paragraphs paragraphs in $language"
    else
        fail "the metainfo lacks the name, the summary or a paragraph in $language"
    fi
done

# --- the icons
icons=$share/icons/hicolor/scalable/apps
names=()
for state in "" -shield -shield-switching -shield-connected -shield-unknown; do
    names+=("$app_id$state" "$app_id$state-symbolic")
done
for name in "${names[@]}"; do
    svg=$icons/$name.svg
    if ! rsvg-convert -w 48 -h 48 "$svg" -o "$scratch/icon.png" 2>"$scratch/err"; then
        fail "$name.svg does not render: $(cat "$scratch/err")"
    fi
    covers "$svg"
done
if XDG_DATA_DIRS=$share:/usr/share QT_QPA_PLATFORM=offscreen "$icon_probe" "${names[@]}" >"$scratch/probe.log" 2>&1; then
    ok "all ${#names[@]} icons render and Qt's icon theme finds them by name"
else
    fail "the icon theme misses: $(cat "$scratch/probe.log")"
fi

# --- the manual page
manual=$share/man/man1/keelbar.1.gz
warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$manual" 2>&1 >"$scratch/man.txt")
missing=""
for section in SYNOPSIS COMMANDS "NAME MATCHING" "EXIT STATUS" ENVIRONMENT FILES EXAMPLES; do
    grep -q "^$section" "$scratch/man.txt" || missing="$missing $section"
done
if [[ -n $warnings ]]; then
    fail "man reports: $warnings"
elif [[ -n $missing ]]; then
    fail "the manual page lacks:$missing"
else
    ok "the manual page renders without warnings, with every section"
fi
covers "$manual"

# --- shell completion, against the stand-in's demo configurations
export KEELBAR_BACKEND=demo
"$standin" --standin add 'Office "Main" [HQ]' >/dev/null
bash_completion=$share/bash-completion/completions/keelbar
# Completes the line whose words follow, the last one being completed; prints the replies.
complete_bash() {
    bash --norc --noprofile -c '
        source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1))
        COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
        _keelbar "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD-1]}"
        printf "%s\n" "${COMPREPLY[@]}"' _ "$bash_completion" "$keelbar" "$@"
}
check_bash() {  # expected replies (newline-separated), then the words
    local want=$1
    shift
    local got
    got=$(complete_bash "$@")
    if [[ $got == "$want" ]]; then
        ok "bash completes '$*' to: ${want//$'\n'/ | }"
    else
        fail "bash completes '$*' to '${got//$'\n'/ | }', wanted '${want//$'\n'/ | }'"
    fi
}
check_bash $'--list\n--list-json\n--connect\n--disconnect\n--toggle\n--help\n--version' ""
check_bash "--connect" --con
check_bash $'Office\nHome\\ Lab\nTravel\nOffice\\ \\"Main\\"\\ \\[HQ\\]' --connect ""
check_bash 'Home\ Lab' --connect Ho
check_bash 'Home\ Lab' --toggle "home"
check_bash '"Home Lab"' --disconnect '"Ho'
check_bash "'Office \"Main\" [HQ]'" --connect "'Office \"M"
check_bash 'Office\ \"Main\"\ \[HQ\]' --connect 'Office\ '
check_bash "" --list ""
check_bash "" --connect Home Lab
covers "$bash_completion"

fish_completion=$share/fish/vendor_completions.d/keelbar.fish
# fish completes the command by its name, found on PATH.
mkdir -p "$scratch/bin"
ln -s "$keelbar" "$scratch/bin/keelbar"
check_fish() {  # expected names (newline-separated), then the command line
    local want=$1 line=$2 got
    got=$(PATH=$scratch/bin:$PATH fish --no-config -c "source '$fish_completion'; complete -C '$line'" 2>&1 |
        cut -f1)
    if [[ $got == "$want" ]]; then
        ok "fish completes '$line' to: ${want//$'\n'/ | }"
    else
        fail "fish completes '$line' to '${got//$'\n'/ | }', wanted '${want//$'\n'/ | }'"
    fi
}
check_fish 'Home Lab' "keelbar --connect Ho"
check_fish $'--connect' "keelbar --con"
check_fish "" "keelbar --list Ho"
check_fish $'--list\n--list-json' "keelbar --li"
covers "$fish_completion"

zsh_completion=$(find "$share/zsh" -name _keelbar)
check_zsh() {  # expected matches (newline-separated), then the command line
    local want=$1 line=$2 got
    PATH=$scratch/bin:$PATH timeout 20 zsh -f "$here/zsh_complete.zsh" "$line" "$(dirname "$zsh_completion")" \
        "$scratch/zsh.out"
    got=$(sort -u "$scratch/zsh.out")
    want=$(sort <<<"$want")
    if [[ $got == "$want" ]]; then
        ok "zsh completes '$line' to: ${want//$'\n'/ | }"
    else
        fail "zsh completes '$line' to '${got//$'\n'/ | }', wanted '${want//$'\n'/ | }'"
    fi
}
if [[ -z $zsh_completion ]]; then
    fail "no zsh completion installed"
else
    check_zsh 'Home Lab' "keelbar --connect Ho"
    check_zsh $'Office\nHome Lab\nTravel\nOffice "Main" [HQ]' "keelbar --toggle "
    check_zsh $'--list\n--list-json\n--connect\n--disconnect\n--toggle\n--help\n--version' "keelbar --"
fi
covers "$zsh_completion"

# --- the translations, where gettext looks for them beside the installed program
english_usage=$(LANGUAGE= LC_ALL=C.UTF-8 "$program" --help | head -1)
for language in "${languages[@]}"; do
    catalogue=$share/locale/$language/LC_MESSAGES/keelbar.mo
    locale=${language}_${language^^}.UTF-8
    usage=$(LANGUAGE=$language LC_ALL=$locale "$program" --help 2>/dev/null | head -1)
    if ! grep -qx 'msgid "Quit Keelbar"' <<<"$(msgunfmt "$catalogue" 2>/dev/null)"; then
        fail "no $language catalogue at ${catalogue#"$stage"}"
    elif ! locale -a 2>/dev/null | grep -qiE "^${locale%.UTF-8}\.utf-?8$"; then
        ok "the $language catalogue is installed ($locale is not generated here to try it)"
    elif [[ -n $usage && $usage != "$english_usage" ]]; then
        ok "the installed keelbar finds its $language catalogue under $locale: $usage"
    else
        fail "the installed keelbar does not speak $language under $locale"
    fi
    covers "$catalogue"
done

# --- the licence
licence=$share/doc/keelbar/LICENSE
if [[ $installs_licence == ON ]]; then
    if cmp -s "$licence" "$here/../../LICENSE"; then
        ok "the licence is installed as ${licence#"$stage"}"
    else
        fail "the licence is not installed as ${licence#"$stage"}"
    fi
    covers "$licence"
elif [[ -e $licence ]]; then
    fail "a build that leaves the licence to its package installs ${licence#"$stage"}"
fi

# --- nothing installed that no check covered
while IFS= read -r file; do
    grep -qxF "${file#"$stage"}" "$checked" || fail "installed but not checked: ${file#"$stage"}"
done < <(find "$stage" -type f -o -type l)

echo "$failures failed"
[[ $failures == 0 ]]
