#!/bin/sh
# The tray on KDE Plasma 5.27: plasmashell's default panel along the bottom, whose system tray
# is the StatusNotifierItem host, with the watcher in kded5 (its statusnotifierwatcher module,
# loaded on request as a Plasma session does). No window manager: plasmashell's panel and its
# menus are windows of their own under Xvfb. See host-lab.sh for the checks.
# Usage: plasmashell-lab.sh KEELBAR STANDIN.
set -u
host_label=plasmashell
host_tools="plasmashell kded5"
host_menu_kind=window
# The default layout is made at the first start; its applets load for a few seconds more.
host_settle=8
export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5

host_setup() { mkdir -p "$HOME/.config"; }

kded_up() { busctl --user status org.kde.kded5 >/dev/null 2>&1; }
panel_up() { xwininfo -root -tree | grep -q '"Plasma": ("plasmashell" "plasmashell")  1280x'; }
host_start() {
    kded5 >>"$work/kded5.log" 2>&1 &
    host_pids="$host_pids $!"
    wait_for 15 kded_up || return 1
    busctl --user call org.kde.kded5 /kded org.kde.kded5 loadModule s statusnotifierwatcher >/dev/null ||
        return 1
    wait_for 5 watcher_present || return 1
    plasmashell >>"$work/plasmashell.log" 2>&1 &
    host_pids="$host_pids $!"
    wait_for 30 panel_up
}
host_panel() { echo 0 754 1280 46; }

. "$(dirname "$0")/host-lab.sh"
run_lab
