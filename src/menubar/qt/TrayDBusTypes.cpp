/*
 * Registers the tray protocols' structures with QtDBus and converts them to and from D-Bus
 * arguments. Each pair of operators handles the same fields in the same order, and that order is
 * the wire format, so a change to one side needs the same change to the other and to the
 * signature. The lists have no operators here: QtDBus marshals a QList through the operators of
 * its elements.
 */
#include "menubar/qt/TrayDBusTypes.h"

#include <QDBusMetaType>

namespace keelbar {

void registerTrayDBusTypes() {
    // The initialiser of a static local runs once, even when several threads arrive together, so
    // repeated calls cost nothing. Each element type is registered ahead of the lists and
    // structures that hold it.
    static const bool registered = [] {
        qDBusRegisterMetaType<SniIconPixmap>();
        qDBusRegisterMetaType<SniIconPixmapList>();
        qDBusRegisterMetaType<SniToolTip>();
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<DBusMenuItemProperties>();
        qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
        qDBusRegisterMetaType<DBusMenuItemKeys>();
        qDBusRegisterMetaType<DBusMenuItemKeysList>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEventList>();
        // Signatures of slots and signals name the lists by these names.
        qRegisterMetaType<SniIconPixmapList>("keelbar::SniIconPixmapList");
        qRegisterMetaType<DBusMenuItemPropertiesList>("keelbar::DBusMenuItemPropertiesList");
        qRegisterMetaType<DBusMenuItemKeysList>("keelbar::DBusMenuItemKeysList");
        qRegisterMetaType<DBusMenuEventList>("keelbar::DBusMenuEventList");
        return true;
    }();
    (void)registered;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniIconPixmap& pixmap) {
    argument.beginStructure();
    argument << pixmap.width << pixmap.height << pixmap.pixels;
    argument.endStructure();
    return argument;
}

// The const reference matters: QDBusArgument's const overloads of beginStructure() and its like
// read, while the others write.
const QDBusArgument& operator>>(const QDBusArgument& argument, SniIconPixmap& pixmap) {
    argument.beginStructure();
    argument >> pixmap.width >> pixmap.height >> pixmap.pixels;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& toolTip) {
    argument.beginStructure();
    // The images go out as a nested array, which stays in its place even when it is empty.
    argument << toolTip.iconName << toolTip.pixmaps << toolTip.title << toolTip.description;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& toolTip) {
    argument.beginStructure();
    argument >> toolTip.iconName >> toolTip.pixmaps >> toolTip.title >> toolTip.description;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    // The element type is stated up front, so an item without children still writes an empty array
    // of variants.
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children) {
        // A D-Bus signature cannot refer to itself, so each child travels inside a variant.
        // Marshalling that variant comes back to this operator, one level deeper for each submenu.
        argument << QDBusVariant(QVariant::fromValue(child));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    // Reading into an item that was used before must not add to its old children.
    item.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant child;
        argument >> child;
        DBusMenuLayoutItem childItem;
        const QVariant value = child.variant();
        // A structure inside a variant arrives as a QDBusArgument that is not yet read, and
        // reading it here recurses into its own children. A value of another kind leaves a default
        // item with id 0, so the list keeps the array's length.
        if (value.canConvert<QDBusArgument>()) value.value<QDBusArgument>() >> childItem;
        item.children.push_back(childItem);
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item) {
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item) {
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& keys) {
    argument.beginStructure();
    argument << keys.id << keys.names;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& keys) {
    argument.beginStructure();
    argument >> keys.id >> keys.names;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event) {
    argument.beginStructure();
    // The data is a QDBusVariant, so it is written as a variant whatever type it holds.
    argument << event.id << event.name << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event) {
    argument.beginStructure();
    argument >> event.id >> event.name >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

}  // namespace keelbar
