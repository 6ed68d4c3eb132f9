/*
 * Keeps one copy of the menu and answers D-Bus calls from it, while setMenu() compares each new
 * menu with that copy and signals the difference. Incoming calls first pass admit(), which charges
 * one budget shared by all callers, and then look up the item ids they name. A host's AboutToShow
 * runs the owner's handler, which may call setMenu() before it returns; changedWhilePreparing_
 * carries the outcome back to the host. The menu is flat: the root is the only entry with
 * children.
 */
#include "menubar/qt/DBusMenuExporter.h"

#include <QDBusError>
#include <QGuiApplication>

#include "menubar/core/NativeMenuChanges.h"

namespace keelbar {

namespace {

// The alternatives are tried in turn and what remains must be the shortcut, a list of key presses
// that each list their keys. A further alternative in the variant would need its own branch here,
// or std::get throws.
QVariant toVariant(const MenuPropertyValue& value) {
    if (const auto* b = std::get_if<bool>(&value)) return *b;
    if (const auto* i = std::get_if<std::int32_t>(&value)) return *i;
    if (const auto* s = std::get_if<std::string>(&value)) return QString::fromStdString(*s);
    DBusMenuShortcut shortcut;
    for (const auto& press : std::get<std::vector<std::vector<std::string>>>(value)) {
        QStringList keys;
        for (const auto& key : press) keys.push_back(QString::fromStdString(key));
        shortcut.push_back(keys);
    }
    return QVariant::fromValue(shortcut);
}

// An empty `wanted` asks for every property. Names the item does not carry are left out of the map
// rather than filled in with a default.
QVariantMap propertyMap(const MenuProperties& properties, const QStringList& wanted) {
    QVariantMap map;
    for (const auto& [name, value] : properties) {
        const QString key = QString::fromStdString(name);
        if (wanted.isEmpty() || wanted.contains(key)) map.insert(key, toVariant(value));
    }
    return map;
}

// The root is not among the menu's items, so its single property is made here; it tells hosts that
// the root has children to ask for.
QVariantMap rootProperties(const QStringList& wanted) {
    QVariantMap map;
    if (wanted.isEmpty() || wanted.contains(QStringLiteral("children-display"))) {
        map.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    }
    return map;
}

// What GetProperty answers for a property an item leaves at its default.
std::optional<QVariant> defaultValue(const QString& name) {
    if (name == QLatin1String("type")) return QStringLiteral("standard");
    if (name == QLatin1String("enabled") || name == QLatin1String("visible")) return true;
    if (name == QLatin1String("toggle-state")) return -1;
    if (name == QLatin1String("label") || name == QLatin1String("icon-name") ||
        name == QLatin1String("toggle-type") || name == QLatin1String("children-display")) {
        return QString();
    }
    return std::nullopt;
}

QString noItem(int id) {
    return QStringLiteral("The menu holds no item %1").arg(id);
}

}  // namespace

DBusMenuExporter::DBusMenuExporter(Handlers handlers, Clock& clock, QStringList iconThemePath,
                                   QObject* parent)
    : QObject(parent),
      handlers_(std::move(handlers)),
      clock_(clock),
      iconThemePath_(std::move(iconThemePath)) {
    registerTrayDBusTypes();
}

bool DBusMenuExporter::setMenu(NativeMenu menu) {
    // Compared before the old menu is overwritten. An equal menu sends no signal and leaves
    // revision_ as it was.
    const NativeMenuChanges changes = changesBetween(menu_, menu);
    menu_ = std::move(menu);
    if (changes.empty()) return false;
    // Set for property changes as well as layout changes, so that prepareToShow() reports either.
    changedWhilePreparing_ = true;
    if (changes.layoutChanged) {
        // A layout change makes hosts fetch everything below the root again, so property changes
        // that come with it need no signal of their own. From the initial 1, the first such change
        // announces 2, and GetLayout answers 2 from then on.
        ++revision_;
        emit LayoutUpdated(revision_, NativeMenu::rootID);
        return true;
    }
    DBusMenuItemPropertiesList updated;
    DBusMenuItemKeysList removed;
    for (const auto& item : changes.items) {
        // One item can be in both lists: properties with a new value in the first, names of
        // properties it no longer carries in the second.
        if (!item.updated.empty()) updated.push_back({item.id, propertyMap(item.updated, {})});
        if (!item.removed.empty()) {
            QStringList names;
            for (const auto& name : item.removed) names.push_back(QString::fromStdString(name));
            removed.push_back({item.id, names});
        }
    }
    emit ItemsPropertiesUpdated(updated, removed);
    return true;
}

void DBusMenuExporter::requestActivation(uint timestamp) {
    emit ItemActivationRequested(NativeMenu::rootID, timestamp);
}

QString DBusMenuExporter::textDirection() const {
    return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl")
                                                                 : QStringLiteral("ltr");
}

bool DBusMenuExporter::admit(double count) {
    if (budget_.take(clock_.uptime(), count)) return true;
    // An error reply is possible only while a bus call is being handled; a direct call from within
    // the process just gets false.
    if (calledFromDBus()) {
        sendErrorReply(QDBusError::LimitsExceeded,
                       QStringLiteral("Too many menu requests; try again in a moment"));
    }
    return false;
}

bool DBusMenuExporter::holds(int id) const {
    return id == NativeMenu::rootID || menu_.find(id) != nullptr;
}

uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                 DBusMenuLayoutItem& layout) {
    // The error reply has already gone out here, so the 0 is not sent to the caller.
    if (!admit(1)) return 0;
    if (parentId == NativeMenu::rootID) {
        layout.id = NativeMenu::rootID;
        layout.properties = rootProperties(propertyNames);
        // Depth 0 asks for the root alone. Depth 1, anything deeper and -1 for no limit all give
        // the same answer, because no item has children of its own.
        if (recursionDepth != 0) {
            layout.children.reserve(static_cast<qsizetype>(menu_.items.size()));
            for (const NativeMenuItem& item : menu_.items) {
                layout.children.push_back(
                    {item.id, propertyMap(menuProperties(item), propertyNames), {}});
            }
        }
    } else if (const NativeMenuItem* item = menu_.find(parentId)) {
        // An item is a leaf, so its children stay empty whatever the depth.
        layout.id = item->id;
        layout.properties = propertyMap(menuProperties(*item), propertyNames);
    } else {
        sendErrorReply(QDBusError::InvalidArgs, noItem(parentId));
        return 0;
    }
    return revision_;
}

DBusMenuItemPropertiesList DBusMenuExporter::GetGroupProperties(const QList<int>& ids,
                                                                const QStringList& propertyNames) {
    DBusMenuItemPropertiesList result;
    if (!admit(1)) return result;
    // No ids means the whole menu, with the root first.
    if (ids.isEmpty()) {
        result.push_back({NativeMenu::rootID, rootProperties(propertyNames)});
        for (const NativeMenuItem& item : menu_.items) {
            result.push_back({item.id, propertyMap(menuProperties(item), propertyNames)});
        }
        return result;
    }
    for (const int id : ids) {
        if (id == NativeMenu::rootID) {
            result.push_back({id, rootProperties(propertyNames)});
        } else if (const NativeMenuItem* item = menu_.find(id)) {
            result.push_back({id, propertyMap(menuProperties(*item), propertyNames)});
        }
    }
    // Unknown ids are skipped above, and the call fails only when nothing was found. In a menu
    // that holds 3 but not 99, asking for both gives one entry, and asking for 99 alone gives an
    // error.
    if (result.isEmpty()) sendErrorReply(QDBusError::InvalidArgs, noItem(ids.front()));
    return result;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString& name) {
    if (!admit(1)) return {};
    if (!holds(id)) {
        sendErrorReply(QDBusError::InvalidArgs, noItem(id));
        return {};
    }
    // The map holds the named property or nothing. holds() has passed, so find() is not null for
    // an id other than the root.
    const QVariantMap properties = id == NativeMenu::rootID
                                       ? rootProperties({name})
                                       : propertyMap(menuProperties(*menu_.find(id)), {name});
    if (properties.contains(name)) return QDBusVariant(properties.value(name));
    if (const auto fallback = defaultValue(name)) return QDBusVariant(*fallback);
    sendErrorReply(QDBusError::InvalidArgs, QStringLiteral("No menu property %1").arg(name));
    return {};
}

// A known item gives true even when the event leads to nothing, so only an unknown id counts as an
// error. Opened and closed matter on the root alone, clicked on the items alone.
bool DBusMenuExporter::handleEvent(int id, const QString& eventId) {
    if (!holds(id)) return false;
    if (id == NativeMenu::rootID) {
        if (eventId == QLatin1String("opened") && handlers_.shown) handlers_.shown(true);
        if (eventId == QLatin1String("closed") && handlers_.shown) handlers_.shown(false);
    } else if (eventId == QLatin1String("clicked") && handlers_.clicked) {
        handlers_.clicked(id);
    }
    return true;
}

void DBusMenuExporter::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    if (!admit(1)) return;
    if (!handleEvent(id, eventId)) sendErrorReply(QDBusError::InvalidArgs, noItem(id));
}

QList<int> DBusMenuExporter::EventGroup(const DBusMenuEventList& events) {
    QList<int> idErrors;
    // A group costs as many calls as it has events, so 50 events take 50 from the budget and
    // grouping saves nothing; an empty group still costs 1.
    if (!admit(std::max<double>(1, static_cast<double>(events.size())))) return idErrors;
    for (const DBusMenuEvent& event : events) {
        // The events run in order, and a handler may replace the menu, so each id is looked up in
        // the menu of that moment.
        if (!handleEvent(event.id, event.name)) idErrors.push_back(event.id);
    }
    // Some unknown ids are returned as a list; the call itself fails only when every event named
    // one.
    if (!events.isEmpty() && idErrors.size() == events.size()) {
        sendErrorReply(QDBusError::InvalidArgs, noItem(idErrors.front()));
    }
    return idErrors;
}

bool DBusMenuExporter::prepareToShow(int id) {
    // Only the root has children to show.
    if (id != NativeMenu::rootID) return false;
    // Reset first, as a setMenu() outside any preparation also leaves the flag set.
    changedWhilePreparing_ = false;
    if (handlers_.aboutToShow) handlers_.aboutToShow();
    return changedWhilePreparing_;
}

bool DBusMenuExporter::AboutToShow(int id) {
    if (!admit(1)) return false;
    if (!holds(id)) {
        sendErrorReply(QDBusError::InvalidArgs, noItem(id));
        return false;
    }
    return prepareToShow(id);
}

QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    QList<int> updatesNeeded;
    if (!admit(std::max<double>(1, static_cast<double>(ids.size())))) return updatesNeeded;
    bool rootPrepared = false;
    for (const int id : ids) {
        if (!holds(id)) {
            // A host may list the root more than once, but the handler runs only the first time.
            // Other known ids are accepted without an update, having nothing below them to show.
            idErrors.push_back(id);
        } else if (id == NativeMenu::rootID && !rootPrepared) {
            rootPrepared = true;
            if (prepareToShow(id)) updatesNeeded.push_back(id);
        }
    }
    if (!ids.isEmpty() && idErrors.size() == ids.size()) {
        sendErrorReply(QDBusError::InvalidArgs, noItem(idErrors.front()));
    }
    return updatesNeeded;
}

}  // namespace keelbar
