#!/bin/sh
# The tray on LXQt's panel: lxqt-panel 1.2 with its statusnotifier plugin (the
# StatusNotifierItem host, which registers the watcher itself when none is on the bus) and its
# tray plugin (XEmbed), across the top of the screen. See host-lab.sh for the checks.
# Usage: lxqt-panel-lab.sh KEELBAR STANDIN.
set -u
host_label=lxqt-panel
host_tools=lxqt-panel
host_menu_kind=window

# One panel along the top: a spacer that takes the free width, then the two tray plugins; the
# light theme, since without a compositor the panel's translucent default draws black.
host_setup() {
    mkdir -p "$HOME/.config/lxqt"
    printf '[General]\ntheme=light\nicon_theme=hicolor\n' >"$HOME/.config/lxqt/lxqt.conf"
    cat >"$HOME/.config/lxqt/panel.conf" <<'CONF'
[General]
__userfile__=true
panels=panel1

[panel1]
alignment=-1
plugins=spacer, statusnotifier, tray
position=Top
panelSize=32
iconSize=22
lineCount=1
width=100
width-percent=true
hidable=false
lockPanel=true

[spacer]
type=spacer
expandable=true
spaceType=invisible

[statusnotifier]
type=statusnotifier

[tray]
type=tray
CONF
}

host_start() {
    lxqt-panel >>"$work/lxqt-panel.log" 2>&1 &
    host_pids="$host_pids $!"
    wait_for 15 watcher_present && wait_for 5 sh -c 'xwininfo -root -tree | grep -q "\"LXQt Panel\".*1280x"'
}
host_panel() { echo 0 0 1280 32; }

. "$(dirname "$0")/host-lab.sh"
run_lab
