/*
 * Serves a native menu to hosts over D-Bus. setMenu compares each new menu with the held one and
 * signals the differences; hosts then read layouts and properties, and their events go on to the
 * handlers. Changes that are not signalled leave their ids in stale_, which the AboutToShow calls
 * answer from and empty. The methods a host calls to read the menu or report events first pass
 * admit, which charges the caller's budget before work is done.
 */
#include "menubar/qt/DBusMenuExporter.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QGuiApplication>
#include <algorithm>
#include <type_traits>

#include "menubar/core/NativeMenuChanges.h"
#include "menubar/qt/CallerBudget.h"

namespace keelbar {

namespace {

QVariant toVariant(const MenuPropertyValue& value) {
    return std::visit(
        [](const auto& v) {
            // QVariant has no constructor for std::string, so text goes through QString; the other
            // alternatives convert directly.
            if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
                return QVariant(QString::fromStdString(v));
            } else {
                return QVariant(v);
            }
        },
        value);
}

QVariantMap propertyMap(const MenuProperties& properties, const QStringList& wanted) {
    QVariantMap map;
    for (const auto& [name, value] : properties) {
        const QString key = QString::fromStdString(name);
        // An empty `wanted` asks for all properties, not for none.
        if (wanted.isEmpty() || wanted.contains(key)) map.insert(key, toVariant(value));
    }
    return map;
}

// The root is not among the menu's items, so the one property it has is made here.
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
    // No value here makes GetProperty answer with an error instead of a default.
    return std::nullopt;
}

// How much of a name the caller sent an error reply repeats.
constexpr qsizetype maximumNameEcho = 64;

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
    // Qt can marshal the menu's own struct types only once they are registered, so this comes
    // before a call can arrive.
    registerTrayDBusTypes();
}

// Returns whether the new menu differs from the held one; an equal menu emits nothing and leaves
// the revision as it is.
bool DBusMenuExporter::setMenu(NativeMenu menu) {
    // Must come before the move below, which overwrites the menu compared against.
    const NativeMenuChanges changes = changesBetween(menu_, menu);
    menu_ = std::move(menu);
    std::erase_if(stale_, [this](std::int32_t id) { return !menu_.holds(id); });
    if (changes.empty()) return false;
    // Set only while prepareToShow runs the aboutToShow handler. What changes in that time is
    // noted by the submenu it belongs to, so a new label on a top-level item marks the root, and
    // the answer to the host can name it.
    if (preparing_) {
        touched_.insert(changes.layouts.begin(), changes.layouts.end());
        touched_.insert(changes.unannounced.begin(), changes.unannounced.end());
        for (const auto& item : changes.items) {
            if (const NativeMenuItem* changed = menu_.find(item.id))
                touched_.insert(changed->parent);
        }
    }
    stale_.insert(changes.unannounced.begin(), changes.unannounced.end());
    if (!changes.layouts.empty()) {
        // One step for the whole change: with two submenus altered at revision 4, both signals
        // carry 5.
        ++revision_;
        for (const std::int32_t parent : changes.layouts) {
            // The signal tells the host about this submenu, so AboutToShow need not report it
            // again.
            stale_.erase(parent);
            emit LayoutUpdated(revision_, parent);
        }
    }
    if (changes.items.empty()) return true;
    DBusMenuItemPropertiesList updated;
    DBusMenuItemKeysList removed;
    for (const auto& item : changes.items) {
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

// Sends the refusal itself when the call came over the bus, so callers just return on false.
bool DBusMenuExporter::admit(double count) {
    return admitCaller(*this, budgets_, clock_.uptime(), count,
                       QStringLiteral("Too many menu requests; try again in a moment"));
}

// Bounds the length of a host's list by the size of the menu: with 9 items, 10 ids pass and 11 are
// refused.
bool DBusMenuExporter::admitIDs(qsizetype ids) {
    // The root and every item, each named once.
    if (static_cast<std::size_t>(ids) <= menu_.items().size() + 1) return true;
    if (calledFromDBus()) {
        sendErrorReply(QDBusError::LimitsExceeded,
                       QStringLiteral("The call names %1 items; the menu holds %2")
                           .arg(ids)
                           .arg(menu_.items().size() + 1));
    }
    return false;
}

bool DBusMenuExporter::admitNames(const QStringList& names) {
    if (names.size() <= maximumPropertyNames) return true;
    if (calledFromDBus()) {
        sendErrorReply(QDBusError::LimitsExceeded,
                       QStringLiteral("The call asks for %1 property names; at most %2 are taken")
                           .arg(names.size())
                           .arg(maximumPropertyNames));
    }
    return false;
}

// A request for half of itemsPerCall costs 1, the least a call can cost; one for three times
// itemsPerCall costs 3.
double DBusMenuExporter::costOf(std::size_t items) {
    return std::max(1.0, static_cast<double>(items) / itemsPerCall);
}

// The id must be the root's or one the menu holds, since the result of find is used unchecked;
// callers test that first.
QVariantMap DBusMenuExporter::propertiesOf(int id, const QStringList& wanted) const {
    if (id == NativeMenu::rootID) return rootProperties(wanted);
    return propertyMap(menuProperties(*menu_.find(id)), wanted);
}

// Depth 0 gives the item alone, 1 adds its direct children, and a negative depth takes in the
// whole subtree, as it is passed down unchanged. The id must be held, as for propertiesOf.
DBusMenuLayoutItem DBusMenuExporter::layoutOf(int id, int depth, const QStringList& wanted) const {
    DBusMenuLayoutItem layout{id, propertiesOf(id, wanted), {}};
    if (depth == 0) return layout;
    const auto children = menu_.children(id);
    layout.children.reserve(static_cast<qsizetype>(children.size()));
    for (const NativeMenuItem& child : children) {
        if (child.submenu) {
            layout.children.push_back(layoutOf(child.id, depth < 0 ? depth : depth - 1, wanted));
        } else {
            // A child that opens no submenu needs no recursion, and its properties come from the
            // item at hand without another lookup.
            layout.children.push_back({child.id, propertyMap(menuProperties(child), wanted), {}});
        }
    }
    return layout;
}

uint DBusMenuExporter::GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                 DBusMenuLayoutItem& layout) {
    const bool held = menu_.holds(parentId);
    // The cost comes from a count of the items asked for, taken before the layout is built. An
    // unknown id still costs 1, so wrong calls use up the budget too.
    if (!admit(held ? costOf(menu_.countUnder(parentId, recursionDepth)) : 1)) return 0;
    if (!admitNames(propertyNames)) return 0;
    if (!held) {
        sendErrorReply(QDBusError::InvalidArgs, noItem(parentId));
        // Once an error reply is sent, Qt drops the returned value, so the host does not see this
        // 0.
        return 0;
    }
    layout = layoutOf(parentId, recursionDepth, propertyNames);
    return revision_;
}

// An empty id list means the root and every item. Unknown ids are left out silently as long as one
// is held: for 3, 3 and 99 with only 3 in the menu, the answer has a single entry.
DBusMenuItemPropertiesList DBusMenuExporter::GetGroupProperties(const QList<int>& ids,
                                                                const QStringList& propertyNames) {
    DBusMenuItemPropertiesList result;
    const std::size_t asked =
        ids.isEmpty() ? menu_.items().size() + 1 : static_cast<std::size_t>(ids.size());
    // The budget is charged first, so a call refused for its length has still been paid for.
    if (!admit(costOf(asked)) || !admitIDs(ids.size()) || !admitNames(propertyNames)) {
        return result;
    }
    if (ids.isEmpty()) {
        result.reserve(static_cast<qsizetype>(asked));
        result.push_back({NativeMenu::rootID, rootProperties(propertyNames)});
        for (const NativeMenuItem& item : menu_.items()) {
            result.push_back({item.id, propertyMap(menuProperties(item), propertyNames)});
        }
        return result;
    }
    // Each item once, however often it is named.
    std::unordered_set<int> seen;
    for (const int id : ids) {
        if (menu_.holds(id) && seen.insert(id).second) {
            result.push_back({id, propertiesOf(id, propertyNames)});
        }
    }
    // The id list is not empty here, so front() exists; an empty result means that none of the ids
    // is held.
    if (result.isEmpty()) sendErrorReply(QDBusError::InvalidArgs, noItem(ids.front()));
    return result;
}

QDBusVariant DBusMenuExporter::GetProperty(int id, const QString& name) {
    if (!admit(1)) return {};
    if (!menu_.holds(id)) {
        sendErrorReply(QDBusError::InvalidArgs, noItem(id));
        return {};
    }
    // Asks for this one name only. An item lists just what it sets, so a missing name falls back
    // to the protocol's default before it counts as unknown.
    const QVariantMap properties = propertiesOf(id, {name});
    if (properties.contains(name)) return QDBusVariant(properties.value(name));
    if (const auto fallback = defaultValue(name)) return QDBusVariant(*fallback);
    // The name is the caller's: only its start goes back.
    sendErrorReply(QDBusError::InvalidArgs,
                   QStringLiteral("No menu property %1").arg(name.left(maximumNameEcho)));
    return {};
}

// Returns whether the id is held, not whether something happened: an event name not handled here
// is accepted and ignored.
bool DBusMenuExporter::handleEvent(int id, const QString& eventId) {
    if (!menu_.holds(id)) return false;
    // Hosts also say when they open and close a submenu; only the top level's tell whether
    // the menu is shown.
    if (id == NativeMenu::rootID) {
        if (eventId == QLatin1String("opened") && handlers_.shown) handlers_.shown(true);
        if (eventId == QLatin1String("closed") && handlers_.shown) handlers_.shown(false);
    } else if (eventId == QLatin1String("clicked") && handlers_.clicked) {
        // After the host has its answer: what the item does may open a dialog, which runs
        // until the person closes it, and the host must not wait that long.
        QMetaObject::invokeMethod(
            this, [this, id] { handlers_.clicked(id); }, Qt::QueuedConnection);
    }
    return true;
}

void DBusMenuExporter::Event(int id, const QString& eventId, const QDBusVariant&, uint) {
    if (!admit(1)) return;
    if (!handleEvent(id, eventId)) sendErrorReply(QDBusError::InvalidArgs, noItem(id));
}

QList<int> DBusMenuExporter::EventGroup(const DBusMenuEventList& events) {
    QList<int> idErrors;
    // Each event costs 1, repeated ones included, because the charge comes before duplicates are
    // dropped; an empty group costs 1 as well.
    if (!admit(std::max<double>(1, static_cast<double>(events.size())))) return idErrors;
    if (!admitIDs(events.size())) return idErrors;
    // Each item's first event only, and each unknown item named once in the answer.
    std::unordered_set<int> seen;
    bool handled = false;
    for (const DBusMenuEvent& event : events) {
        if (!seen.insert(event.id).second) continue;
        if (handleEvent(event.id, event.name)) {
            handled = true;
        } else {
            idErrors.push_back(event.id);
        }
    }
    // With events present and none handled, each id seen was unknown, so idErrors has a first
    // entry. If at least one was handled, the unknown ids go back as the normal answer.
    if (!events.isEmpty() && !handled) {
        sendErrorReply(QDBusError::InvalidArgs, noItem(idErrors.front()));
    }
    return idErrors;
}

// Lets the program refresh the menu before the host shows it, then returns the ids whose content
// the host must fetch again. Callers pass only ids the menu holds.
QList<int> DBusMenuExporter::prepareToShow(const QList<int>& ids) {
    if (ids.contains(NativeMenu::rootID)) {
        touched_.clear();
        preparing_ = true;
        // The handler may call setMenu, which fills touched_ while preparing_ is set; a setMenu
        // after the handler has returned is not part of this answer.
        if (handlers_.aboutToShow) handlers_.aboutToShow();
        preparing_ = false;
    }
    QList<int> updatesNeeded;
    for (const int id : ids) {
        // Erasing also reads the mark, so an unannounced change is reported once and the next call
        // for the same id returns nothing new.
        const bool stale = stale_.erase(id) > 0;
        // An id named twice can still be in touched_ the second time, hence the check against the
        // result.
        if ((stale || touched_.contains(id)) && !updatesNeeded.contains(id)) {
            updatesNeeded.push_back(id);
        }
    }
    touched_.clear();
    return updatesNeeded;
}

bool DBusMenuExporter::AboutToShow(int id) {
    if (!admit(1)) return false;
    if (!menu_.holds(id)) {
        sendErrorReply(QDBusError::InvalidArgs, noItem(id));
        return false;
    }
    return !prepareToShow({id}).isEmpty();
}

QList<int> DBusMenuExporter::AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors) {
    QList<int> updatesNeeded;
    if (!admit(std::max<double>(1, static_cast<double>(ids.size())))) return updatesNeeded;
    if (!admitIDs(ids.size())) return updatesNeeded;
    // Known and unknown ids are parted first: the unknown go back in idErrors, and the call fails
    // only if ids were given and none is held.
    QList<int> held;
    for (const int id : ids) {
        if (menu_.holds(id)) {
            held.push_back(id);
        } else {
            idErrors.push_back(id);
        }
    }
    if (!ids.isEmpty() && held.isEmpty()) {
        sendErrorReply(QDBusError::InvalidArgs, noItem(idErrors.front()));
        return updatesNeeded;
    }
    return prepareToShow(held);
}

}  // namespace keelbar
