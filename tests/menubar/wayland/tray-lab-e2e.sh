#!/usr/bin/env bash
# End to end on a real StatusNotifierItem host: the tray lab (headless sway with waybar's tray,
# which draws DBusMenu menus with GTK, a private session bus and a virtual pointer) runs the
# built program against the demo stand-in. Checks that the themed shield appears, that the
# label carries "Office" once it is connected, that a left click shows the native menu with
# one item per configuration, that the connected time advances in the open menu, that "Copy
# Address" reaches the clipboard, that choosing an item switches it in the stand-in and that a
# second start adds no second item and opens the menu window.
# Usage: tray-lab-e2e.sh LAB_SCRIPT BUILD_DIR OUTPUT_DIR. Exits 77 where the lab cannot run.
set -u
lab_script=$1
build=$2
output=$3

skip() { echo "skipped: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "the lab needs root (it runs the desktop as a user of its own)"
[ -x "$lab_script" ] || skip "no tray lab at $lab_script"
for tool in sway swaymsg waybar grim busctl gdbus dbus-daemon setpriv python3 wayland-scanner \
    pkg-config g++ cc convert wl-paste; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done
pkg-config --exists Qt6Widgets wayland-client x11 || skip "the lab's helpers cannot be built"

work=$(mktemp -d "${TMPDIR:-/tmp}/keelbar-lab-e2e.XXXXXX")
chmod 755 "$work"
export LAB_DIR=$work/lab LAB_USER=keelbare2e FINDINGS=$work/findings.txt
mkdir -p "$LAB_DIR" "$output"
lab() { "$lab_script" "$@"; }
cleanup() {
    cp "$LAB_DIR"/shots/*.png "$output"/ 2>/dev/null
    lab --purge >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
fail() { echo "FAIL: $*"; exit 1; }

# Polls a condition every 100 ms for up to $1 seconds.
wait_for() {
    local limit=$(($1 * 10)) i=0
    shift
    while [ "$i" -lt "$limit" ]; do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
        i=$((i + 1))
    done
    return 1
}

# The program as installed, where the lab's user can read it.
stage=$work/stage
mkdir -p "$stage/bin" "$stage/lib" "$stage/libexec" "$stage/share"
cp "$build/bin/keelbar" "$stage/bin/" || fail "no built keelbar in $build"
cp -r "$build/lib/keelbar" "$stage/lib/" && cp -r "$build/libexec/keelbar" "$stage/libexec/" &&
    cp -r "$build/share/icons" "$stage/share/" || fail "the build tree lacks the module, stand-in or icons"
cp "$(dirname "$0")/lsan.supp" "$stage/"
chmod -R a+rX "$stage"
export KEELBAR_BIN=$stage/bin/keelbar

lab --build >"$work/build.log" 2>&1 || { cat "$work/build.log"; skip "the lab's helpers did not build"; }
lab --start >"$work/start.log" 2>&1 || { cat "$work/start.log"; fail "the lab did not start"; }

icon_x=1262 icon_y=17
as_user() { lab --exec "$@"; }
items() { as_user busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
    org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems; }
item_service() { items | grep -o 'org.kde.StatusNotifierItem-[0-9]*-[0-9]*' | head -1; }
property() { as_user busctl --user get-property "$(item_service)" /StatusNotifierItem \
    org.kde.StatusNotifierItem "$1"; }
menu_call() { as_user gdbus call --session -d "$(item_service)" -o /MenuBar -m "com.canonical.dbusmenu.$1" -- "${@:2}"; }
listing() { as_user "$KEELBAR_BIN" --list; }
# The mean brightness of a screen area (0 to 1), in the shot named $1.
brightness() { convert "$LAB_DIR/shots/$1.png" -crop "$2" +repage -colorspace Gray -format '%[fx:mean]' info:; }

# The first run: its welcome notice speaks of the tray; it is dismissed as a user would.
lab --exec env QT_QPA_PLATFORM=wayland "$KEELBAR_BIN" >"$work/keelbar.log" 2>&1 &
has_item() { items | grep -q 'StatusNotifierItem-'; }
wait_for 20 has_item ||
    { cat "$work/keelbar.log"; fail "no StatusNotifierItem registered"; }
property IconName | grep -qiE '\.keelbar-shield"' || fail "the icon is not the themed shield: $(property IconName)"
# The host found it in the icon theme, rather than falling back to the drawn images.
sleep 1
! grep -qi "Could not find the icon '.*keelbar-shield" "$LAB_DIR/run/logs/waybar.log" ||
    fail "the host did not find the themed shield: $(grep -A1 'Could not find' "$LAB_DIR/run/logs/waybar.log")"
welcome_ok() {
    as_user swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n):
    if (n.get("app_id") or "").lower().endswith("keelbar") and n.get("name") == "Keelbar":
        r = n["rect"]; print(r["x"] + r["width"] - 53, r["y"] + r["height"] - 25); sys.exit()
    for c in n.get("floating_nodes", []) + n.get("nodes", []): walk(c)
walk(json.load(sys.stdin))' | grep .
}
wait_for 10 welcome_ok || fail "no welcome notice"
sleep 0.5
lab --shot lab-1-welcome >/dev/null
lab --click $(welcome_ok) left >/dev/null
welcome_gone() { ! welcome_ok; }
wait_for 5 welcome_gone || fail "the welcome notice stayed"
sleep 0.5
lab --shot lab-2-idle >/dev/null
# The shield is drawn in the tray: the icon's square is not the tray's plain grey.
[ "$(convert "$LAB_DIR/shots/lab-2-idle.png" -crop 22x22+1251+6 +repage -format '%k' info:)" -gt 4 ] ||
    fail "no shield drawn at the tray's icon"

# Connected with names shown: the label carries the name, for hosts that draw it.
as_user "$KEELBAR_BIN" --connect Office >/dev/null || fail "the stand-in did not connect Office"
label_is_office() { property XAyatanaLabel | grep -q '"Office"'; }
wait_for 10 label_is_office ||
    fail "the label is $(property XAyatanaLabel), not Office"
property IconName | grep -qiE '\.keelbar-shield-connected"' || fail "the icon did not turn green: $(property IconName)"

# A left click shows the native menu, one item that switches per configuration, labelled with
# its name and status.
lab --click $icon_x $icon_y left >/dev/null
sleep 1.5
lab --shot lab-3-menu >/dev/null
menu=$(brightness lab-3-menu 280x280+980+40)
awk -v b="$menu" 'BEGIN { exit !(b > 0.6) }' || fail "no menu drawn below the icon (brightness $menu)"
toggles=$(menu_call GetLayout 0 -1 '[]' | grep -o "'toggle-type': <'checkmark'>" | wc -l)
# Three configurations and two settings: waybar draws no label, so "Show Name" is not offered.
[ "$toggles" -eq 5 ] || fail "the menu holds $toggles checkable items, not 3 configurations and 2 settings"
! menu_call GetLayout 0 -1 '[]' | grep -q "Show Name" || fail "\"Show Name\" is offered where no label is drawn"
for name in Office "Home Lab" Travel; do
    menu_call GetLayout 0 -1 '[]' | grep -q "'label': <'$name — " || fail "no item for $name"
done

# The connected time advances in the open menu.
status_of_office() { menu_call GetGroupProperties '[1000]' '["label"]'; }
first=$(status_of_office)
sleep 2.2
lab --shot lab-4-menu-later >/dev/null
[ "$(status_of_office)" != "$first" ] || fail "Office's time did not advance: $first"
before=$(convert "$LAB_DIR/shots/lab-3-menu.png" -crop 280x100+980+40 +repage rgba:- | md5sum)
after=$(convert "$LAB_DIR/shots/lab-4-menu-later.png" -crop 280x100+980+40 +repage rgba:- | md5sum)
[ "$before" != "$after" ] || fail "the open menu was not drawn again with the new time"

# "Copy Address" (the third item, below Office's item and address) puts the address on the
# clipboard.
lab --click 1000 113 left >/dev/null
copied() { [ "$(as_user timeout 3 wl-paste --no-newline)" = 10.8.0.2 ]; }
wait_for 5 copied || fail "the clipboard holds \"$(as_user timeout 3 wl-paste)\", not Office's address"

# Choosing "Home Lab" (the fourth item, below Office's copy item) switches it.
lab --click $icon_x $icon_y left >/dev/null
sleep 1.5
lab --click 1035 134 left >/dev/null
home_up() { listing | grep '^Home Lab' | grep -qE 'Connect'; }
wait_for 10 home_up || { listing; fail "choosing Home Lab did not switch it on"; }
office_down() { listing | grep '^Office' | grep -q 'Not connected'; }
wait_for 20 office_down ||
    fail "Office stayed up beside Home Lab"
lab --shot lab-5-switched >/dev/null

# A second start hands over to the running one and adds no item.
as_user env QT_QPA_PLATFORM=wayland LSAN_OPTIONS=suppressions=$stage/lsan.supp "$KEELBAR_BIN" \
    >"$work/second.log" 2>&1 || fail "the second start failed: $(cat "$work/second.log")"
[ "$(items | grep -o 'StatusNotifierItem-' | wc -l)" -eq 1 ] || fail "a second item: $(items)"
# waybar cannot be asked to open an item's menu: the running one opens its menu window, a
# floating window of the menu's size with every command in it.
menu_window() {
    as_user swaymsg -t get_tree | python3 -c '
import json, sys
def walk(n, floating):
    if (n.get("app_id") or "").lower().endswith("keelbar") and n.get("name") == "Keelbar":
        r = n["rect"]; print(n["id"], int(floating), r["width"], r["height"]); sys.exit()
    for c in n.get("floating_nodes", []): walk(c, True)
    for c in n.get("nodes", []): walk(c, floating)
walk(json.load(sys.stdin), False)' | grep .
}
wait_for 5 menu_window || fail "a second start showed no menu window"
read -r window floating width height <<WINDOW
$(menu_window)
WINDOW
sleep 0.5
lab --shot lab-6-menu-window >/dev/null
[ "$floating" = 1 ] && [ "$height" -gt 200 ] && [ "$height" -lt 700 ] ||
    fail "the menu window is ${width}x$height, floating $floating"
as_user swaymsg "[con_id=$window] kill" >/dev/null
closed() { ! menu_window; }
wait_for 5 closed || fail "the menu window did not close"
echo "PASS"
