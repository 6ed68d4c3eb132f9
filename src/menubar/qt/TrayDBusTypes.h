#pragma once
// The structures that the StatusNotifierItem and DBusMenu protocols carry over D-Bus, with
// their marshalling; registerTrayDBusTypes() makes them known to QtDBus once per process.

#include <QByteArray>
#include <QDBusArgument>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace keelbar {

// One image of an icon: width, height and ARGB32 pixels in network byte order, a(iiay).
struct SniIconPixmap {
    int width = 0;
    int height = 0;
    QByteArray pixels;
};
using SniIconPixmapList = QList<SniIconPixmap>;

// The item's tooltip: an icon name, images, a title and a description, (sa(iiay)ss).
struct SniToolTip {
    QString iconName;
    SniIconPixmapList pixmaps;
    QString title;
    QString description;
};

// One menu item with its properties and, as variants of the same structure, its children,
// (ia{sv}av).
struct DBusMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

// An item's properties, (ia{sv}); and the names of properties gone back to their defaults,
// (ias).
struct DBusMenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemPropertiesList = QList<DBusMenuItemProperties>;
struct DBusMenuItemKeys {
    int id = 0;
    QStringList names;
};
using DBusMenuItemKeysList = QList<DBusMenuItemKeys>;

// One event of a group, (isvu): the item, the event's name, its data and its time.
struct DBusMenuEvent {
    int id = 0;
    QString name;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

void registerTrayDBusTypes();

QDBusArgument& operator<<(QDBusArgument& argument, const SniIconPixmap& pixmap);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniIconPixmap& pixmap);
QDBusArgument& operator<<(QDBusArgument& argument, const SniToolTip& toolTip);
const QDBusArgument& operator>>(const QDBusArgument& argument, SniToolTip& toolTip);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemKeys& keys);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemKeys& keys);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event);

}  // namespace keelbar

Q_DECLARE_METATYPE(keelbar::SniIconPixmap)
Q_DECLARE_METATYPE(keelbar::SniToolTip)
Q_DECLARE_METATYPE(keelbar::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(keelbar::DBusMenuItemProperties)
Q_DECLARE_METATYPE(keelbar::DBusMenuItemKeys)
Q_DECLARE_METATYPE(keelbar::DBusMenuEvent)
