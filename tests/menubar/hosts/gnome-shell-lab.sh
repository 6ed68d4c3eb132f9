#!/bin/sh
# The tray on GNOME Shell 43 with the AppIndicator extension (ubuntu-appindicators@ubuntu.com,
# Debian's gnome-shell-extension-appindicator), which is the StatusNotifierItem host and
# watcher, its icons at the right of the top bar. The shell runs as the X11 compositor of the
# lab's Xvfb (--x11), so the pointer is xdotool's and screenshots are the root window's, as in
# the other labs; it draws its menus into its own stage, so a menu is found by the pixels that
# change at the icon. The shell wants a system bus: a private one, allowing everything, of the
# lab's own. The extension is enabled in the lab's own dconf database. See host-lab.sh for the
# checks. Usage: gnome-shell-lab.sh KEELBAR STANDIN.
set -u
host_label=gnome-shell
host_tools="gnome-shell gsettings"
host_menu_kind=pixels
host_settle=4
export XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=x11

system_bus_pid=""
host_setup() {
    [ -d /usr/share/gnome-shell/extensions/ubuntu-appindicators@ubuntu.com ] ||
        skip "the AppIndicator extension is not installed"
    cat >"$work/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$work/system-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
    <allow user="*"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$work/system-bus.conf" --fork --print-address=3 --print-pid=4 \
        3>"$work/system-bus.address" 4>"$work/system-bus.pid" || skip "no private system bus"
    system_bus_pid=$(cat "$work/system-bus.pid")
    pids="$pids $system_bus_pid"
    export DBUS_SYSTEM_BUS_ADDRESS
    DBUS_SYSTEM_BUS_ADDRESS=$(cat "$work/system-bus.address")
}

# The shell opens in the overview; Escape leaves it for the desktop, as a user would.
extensions_set=no
host_start() {
    if [ "$extensions_set" = no ]; then
        gsettings set org.gnome.shell enabled-extensions "['ubuntu-appindicators@ubuntu.com']" || return 1
        gsettings set org.gnome.desktop.interface enable-animations false
        # No banner over the screen (the shell tells a root session it is privileged).
        gsettings set org.gnome.desktop.notifications show-banners false
        extensions_set=yes
    fi
    gnome-shell --x11 >>"$work/gnome-shell.log" 2>&1 &
    host_pids="$host_pids $!"
    wait_for 30 watcher_present || return 1
    sleep 2
    xdotool key Escape
}
host_panel() { echo 0 0 1280 32; }

. "$(dirname "$0")/host-lab.sh"
run_lab
