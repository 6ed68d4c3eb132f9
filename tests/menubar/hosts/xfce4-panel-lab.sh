#!/bin/sh
# The tray on Xfce's panel: xfce4-panel with its systray plugin, which is both the
# StatusNotifierItem host (and its watcher) and an XEmbed tray, across the top of the screen.
# See host-lab.sh for the checks. Usage: xfce4-panel-lab.sh KEELBAR STANDIN.
set -u
host_label=xfce4-panel
host_tools=xfce4-panel
host_menu_kind=window

# One panel along the top: a separator that takes the free width, then the tray.
host_setup() {
    folder=$HOME/.config/xfce4/xfconf/xfce-perchannel-xml
    mkdir -p "$folder"
    cat >"$folder/xfce4-panel.xml" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="28"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
XML
}

# The systray plugin runs in a process of its own (panel-2-systray), a child of the panel; it
# owns the watcher's name once it is up. xfconfd is started by the bus on the panel's request.
host_start() {
    xfce4-panel --disable-wm-check >>"$work/xfce4-panel.log" 2>&1 &
    host_pids="$host_pids $!"
    wait_for 15 watcher_present && wait_for 5 sh -c 'xwininfo -root -tree | grep -q "\"xfce4-panel\".*1280x"'
}
host_panel() { echo 0 0 1280 28; }

. "$(dirname "$0")/host-lab.sh"
run_lab
