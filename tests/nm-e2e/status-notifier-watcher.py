#!/usr/bin/python3
"""A StatusNotifierWatcher on the session bus, with the smallest host beside it.

Items register by their bus name or by an object path of the caller; a bus name is taken only
from the client that owns it. An item is dropped when its owner leaves the bus. As a panel
does, the host reads an item's IconName whenever the item sends NewIcon. One line is printed
for each event, in the order the bus delivered them:

    item OWNER ID             an item registered (OWNER: its owner's unique name)
    icon OWNER SERIAL NAME    the icon name read after the NewIcon of that serial
    gone OWNER ID             an item dropped

The serial is the one a bus monitor shows for the NewIcon, so that its time stamp and the
name read after it can be put together.
"""

import collections
import sys

from gi.repository import Gio, GLib

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
INTERFACE = Gio.DBusNodeInfo.new_for_xml(f"""
<node><interface name="{WATCHER}">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
</interface></node>""").interfaces[0]

# ID ("service/path") -> (owner's unique name, path, NewIcon subscription)
items = {}
# Owner -> the serials of its NewIcon signals that came in and are not yet answered, in order.
# The filter that fills it runs on GDBus's worker thread; deque's ends are thread-safe.
new_icon_serials = collections.defaultdict(collections.deque)


def say(*words):
    print(*words, flush=True)


def name_owner(bus, name):
    try:
        reply = bus.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus",
                              "org.freedesktop.DBus", "GetNameOwner", GLib.Variant("(s)", (name,)),
                              GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE, 1000, None)
        return reply.unpack()[0]
    except GLib.Error:
        return None


def note_new_icon(_bus, message, incoming):
    if (incoming and message.get_message_type() == Gio.DBusMessageType.SIGNAL
            and message.get_interface() == ITEM and message.get_member() == "NewIcon"):
        new_icon_serials[message.get_sender()].append(message.get_serial())
    return message


def read_icon(bus, owner, path):
    queued = new_icon_serials[owner]
    serial = queued.popleft() if queued else 0
    try:
        reply = bus.call_sync(owner, path, "org.freedesktop.DBus.Properties", "Get",
                              GLib.Variant("(ss)", (ITEM, "IconName")), GLib.VariantType("(v)"),
                              Gio.DBusCallFlags.NONE, 1000, None)
        say("icon", owner, serial, reply.unpack()[0] or "-")
    except GLib.Error as error:
        say("icon", owner, serial, "-", error.message)


def register(bus, sender, argument):
    if argument.startswith("/"):
        service, path = sender, argument
    else:
        service, path = argument, "/StatusNotifierItem"
        if name_owner(bus, service) != sender:
            return f"{service} is not the caller's"
    item_id = f"{service}{path}"
    if item_id in items:
        return None
    subscription = bus.signal_subscribe(
        sender, ITEM, "NewIcon", path, None, Gio.DBusSignalFlags.NONE,
        lambda *_: read_icon(bus, sender, path))
    items[item_id] = (sender, path, subscription)
    say("item", sender, item_id)
    bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemRegistered",
                    GLib.Variant("(s)", (item_id,)))
    return None


def owner_changed(bus, parameters):
    _, old_owner, new_owner = parameters.unpack()
    if new_owner or not old_owner:
        return
    for item_id, (owner, _, subscription) in list(items.items()):
        if owner != old_owner:
            continue
        bus.signal_unsubscribe(subscription)
        del items[item_id]
        say("gone", owner, item_id)
        bus.emit_signal(None, "/StatusNotifierWatcher", WATCHER, "StatusNotifierItemUnregistered",
                        GLib.Variant("(s)", (item_id,)))


def method_call(bus, sender, _path, _interface, method, parameters, invocation):
    if method == "RegisterStatusNotifierItem":
        refusal = register(bus, sender, parameters.unpack()[0])
        if refusal:
            invocation.return_dbus_error("org.freedesktop.DBus.Error.InvalidArgs", refusal)
            return
    invocation.return_value(None)


def get_property(_bus, _sender, _path, _interface, name):
    if name == "RegisteredStatusNotifierItems":
        return GLib.Variant("as", list(items))
    if name == "IsStatusNotifierHostRegistered":
        return GLib.Variant("b", True)
    return GLib.Variant("i", 0)


def main():
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    bus.add_filter(note_new_icon)
    bus.signal_subscribe("org.freedesktop.DBus", "org.freedesktop.DBus", "NameOwnerChanged",
                         "/org/freedesktop/DBus", None, Gio.DBusSignalFlags.NONE,
                         lambda _b, _s, _p, _i, _m, parameters: owner_changed(bus, parameters))
    bus.register_object("/StatusNotifierWatcher", INTERFACE, method_call, get_property, None)
    Gio.bus_own_name_on_connection(bus, WATCHER, Gio.BusNameOwnerFlags.DO_NOT_QUEUE, None,
                                   lambda *_: loop.quit())
    loop.run()
    sys.exit(f"could not own {WATCHER}")


main()
