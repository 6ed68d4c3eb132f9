# Sourced after nm-sandbox.sh by the scripts that watch tray icons on the real NetworkManager:
# a private session bus in the client namespace with the StatusNotifierWatcher and host of
# status-notifier-watcher.py on it, whose lines go to $T/watcher.out, and the notification
# server of notification-server.py, whose lines go to $T/notifications.out. Exits 77 when Debian's
# python3 with GObject's bindings is missing. Afterwards `in_session COMMAND...` runs a command
# in the client namespace on both private buses, start_tray_app puts the tray application on
# this session bus, and the helpers below read a registered item, its menu, and click the menu.
#
# With session_user set, and nm-polkit-lab.sh's lab started, the session is the ordinary
# user's: the bus, its servers, the tray and every command of in_session run as the user, and
# the bus is in the user's runtime folder.

here_session=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
python=/usr/bin/python3
"$python" -c 'from gi.repository import Gio' 2>/dev/null ||
    skip "python3-gi is missing; scripts/nm-test-deps installs it"
command -v busctl >/dev/null || skip "busctl is missing"

# $1 as a value in a D-Bus address: every byte but the few that may stand bare is written %XX,
# so that no character of the folder's path can end the value or add a key.
address_value() {
    local LC_ALL=C value=$1 out="" i c
    for ((i = 0; i < ${#value}; i++)); do
        c=${value:i:1}
        case $c in
        [-0-9A-Za-z_/.*]) out+=$c ;;
        *) out+=$(printf '%%%02X' "'$c") ;;
        esac
    done
    printf '%s' "$out"
}

if [ -n "${session_user:-}" ]; then
    session_socket=$user_runtime/bus
    session_bus=unix:path=/run/user/$user_id/bus
    in_session() {
        as_user DBUS_SESSION_BUS_ADDRESS="$session_bus" "$@"
    }
    # The tray application as the user, with a home in the user's runtime folder, whose
    # runtime folder it shares with the user's commands.
    start_tray_app() {
        local home=$user_runtime/home platform=xcb
        mkdir -p "$home/.config/Keelbar"
        printf '[General]\ndidSetUpLoginItem=true\nwelcomed=true\n' \
            >"$home/.config/Keelbar/Keelbar.conf"
        chown -R "$user_id:$user_group" "$home" && chmod 700 "$home"
        [ -n "$2" ] || platform=offscreen
        tray_log=$T/tray-user.log
        home=/run/user/$user_id/home
        in_session HOME="$home" XDG_CONFIG_HOME="$home/.config" DISPLAY="$2" \
            QT_QPA_PLATFORM=$platform "$1" >"$tray_log" 2>&1 &
    }
else
    mkdir -p "$T/session"
    session_socket=$T/session/bus
    session_bus=unix:path=$(address_value "$session_socket")
    in_session() {
        in_client env DBUS_SESSION_BUS_ADDRESS="$session_bus" "$@"
    }
fi

in_session dbus-daemon --session --nofork --address="$session_bus" >"$T/session-bus.log" 2>&1 &
pids+=($!)
wait_for 10 test -S "$session_socket" || { echo "FAIL: the private session bus did not come up"; exit 1; }
in_session "$python" "$here_session/status-notifier-watcher.py" >"$T/watcher.out" 2>"$T/watcher.log" &
pids+=($!)
watcher_up() {
    in_session busctl --user call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus \
        NameHasOwner s org.kde.StatusNotifierWatcher 2>/dev/null | grep -q true
}
wait_for 10 watcher_up || { echo "FAIL: the StatusNotifierWatcher did not start"; exit 1; }
in_session "$python" "$here_session/notification-server.py" >"$T/notifications.out" \
    2>"$T/notifications.log" &
pids+=($!)
notifications_up() {
    in_session busctl --user call org.freedesktop.DBus /org/freedesktop/DBus org.freedesktop.DBus \
        NameHasOwner s org.freedesktop.Notifications 2>/dev/null | grep -q true
}
wait_for 10 notifications_up || { echo "FAIL: the notification server did not start"; exit 1; }

# The bus name of the first item registered whose ID matches the pattern $1, as the watcher
# lists it.
item_service() {
    in_session busctl --user get-property org.kde.StatusNotifierWatcher /StatusNotifierWatcher \
        org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems |
        grep -o "\"[^\"]*$1[^\"]*\"" | head -n 1 | tr -d '"' | cut -d/ -f1
}

# The property $2 of the StatusNotifierItem at bus name $1, as busctl prints it.
item_property() {
    in_session busctl --user get-property "$1" /StatusNotifierItem org.kde.StatusNotifierItem "$2"
}

# The object path of the menu that the StatusNotifierItem at bus name $1 exports.
item_menu() {
    item_property "$1" Menu | sed 's/^o "\(.*\)"$/\1/'
}

# The items of the DBusMenu at bus name $1 and path $2, one a line in menu order: the id, a tab
# and the label as the menu sends it (underscores doubled); fails when the menu does not answer.
menu_items() {
    local layout
    layout=$(in_session busctl --user --json=short --timeout=2 -- call "$1" "$2" \
        com.canonical.dbusmenu GetLayout iias 0 -1 1 label) || return 1
    printf '%s' "$layout" | PYTHONIOENCODING=utf-8 "$python" -c '
import json, sys
for child in json.load(sys.stdin)["data"][1][2]:
    item_id, properties, _ = child["data"]
    print(item_id, properties.get("label", {}).get("data", ""), sep="\t")'
}

# Clicks the item $3 of the DBusMenu at bus name $1 and path $2, as a panel does.
menu_click() {
    in_session busctl --user --timeout=2 -- call "$1" "$2" com.canonical.dbusmenu Event isvu \
        "$3" clicked s "" 0
}
