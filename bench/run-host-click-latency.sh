#!/bin/sh
# Click to menu shown on the desktop panels that show tray items, Keelbar (three
# configurations) next to keelbar_minimal_menu_tray (a QSystemTrayIcon whose context menu has
# as many entries) in the same session of each host, then Keelbar's CPU with its menu open at
# 300 configurations. Each host runs as in its lab (tests/menubar/hosts): Xvfb 1280x800, a
# private session bus and folders. Clicks are XTEST's through keelbar_click_to_menu where the
# host's menus are windows (xfce4-panel, lxqt-panel, plasmashell), timed to the menu's window
# mapped; GNOME Shell draws its menus into its own stage, so there the screen is polled (a
# shot every ~150 ms). CPU is utime + stime of /proc/PID/stat over KEELBAR_LAB_CPU_SECONDS (5).
# Usage: run-host-click-latency.sh BUILD_FOLDER [CLICKS [HOST...]] (10 clicks a button; the
# hosts xfce4-panel lxqt-panel plasmashell gnome-shell by default; a host not installed is
# skipped). Writes only to temporary folders.
set -u
build=${1:?usage: run-host-click-latency.sh BUILD_FOLDER [CLICKS [HOST...]]}
build=$(cd "$build" && pwd) || exit 1
clicks=${2:-10}
shift
[ $# -gt 0 ] && shift
hosts=${*:-"xfce4-panel lxqt-panel plasmashell gnome-shell"}
. "$(dirname "$0")/bench-session.sh"
minimal=$build/bin/keelbar_minimal_menu_tray
clicker=$build/bin/keelbar_click_to_menu
needs_programs "$build/bin/keelbar" "$build/libexec/keelbar/scutil-standin" "$minimal" "$clicker"
labs=$(cd "$(dirname "$0")/../tests/menubar/hosts" && pwd)

echo "(load $(load))"
for host in $hosts; do
    KEELBAR_LAB_MEASURE=1 KEELBAR_LAB_MINIMAL=$minimal KEELBAR_LAB_CLICKER=$clicker \
        KEELBAR_LAB_CLICKS=$clicks "$labs/$host-lab.sh" "$build/bin/keelbar" \
        "$build/libexec/keelbar/scutil-standin"
    echo "(load $(load))"
done
