#!/usr/bin/env bash
# The tray on the heavy desktops, which the test suite leaves out for their size and start-up
# time: KDE Plasma 5.27 (plasmashell with kded5's watcher) and GNOME Shell 43 with the
# AppIndicator extension. Run as root, it first installs what they need; each lab then runs on
# an Xvfb of its own (see host-lab.sh for the checks) and their results are summed up.
# Screenshots go to KEELBAR_LAB_SHOTS/HOST (default: a temporary folder per lab, kept when a
# check failed).
# Usage: heavy-hosts.sh BUILD_FOLDER [HOST...] (plasmashell, gnome-shell; both by default).
set -u
build=${1:?usage: heavy-hosts.sh BUILD_FOLDER [HOST...]}
shift
hosts=("$@")
[ ${#hosts[@]} -gt 0 ] || hosts=(plasmashell gnome-shell)
here=$(cd "$(dirname "$0")" && pwd)
keelbar=$build/bin/keelbar
standin=$build/libexec/keelbar/scutil-standin

# What the labs need beyond the test suite's packages; recommended packages stay out (they
# would bring whole desktops' applications).
packages=(xvfb trayer xdotool x11-utils imagemagick dbus-daemon systemd python3
    plasma-desktop plasma-workspace kded5
    gnome-shell gnome-shell-extension-appindicator libglib2.0-bin)
if [ "$(id -u)" = 0 ]; then
    missing=()
    for package in "${packages[@]}"; do
        [ "$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null)" = "install ok installed" ] ||
            missing+=("$package")
    done
    if [ ${#missing[@]} -gt 0 ]; then
        echo "installing ${missing[*]}"
        apt-get update -qq &&
            DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
            { echo "the hosts' packages could not be installed"; exit 1; }
    fi
fi

shots_root=${KEELBAR_LAB_SHOTS:-}
status=0
summary=""
for host in "${hosts[@]}"; do
    [ -x "$here/$host-lab.sh" ] || { echo "no lab for $host"; exit 2; }
    echo "== $host"
    KEELBAR_LAB_SHOTS=${shots_root:+$shots_root/$host} "$here/$host-lab.sh" "$keelbar" "$standin"
    code=$?
    case $code in
        0) summary+="$host: passed"$'\n' ;;
        77) summary+="$host: skipped"$'\n' ;;
        *) summary+="$host: failed"$'\n'; status=1 ;;
    esac
done
echo "== heavy hosts"
printf '%s' "$summary"
exit $status
