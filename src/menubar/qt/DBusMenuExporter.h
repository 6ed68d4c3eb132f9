#pragma once
// The tray's native menu on D-Bus (com.canonical.dbusmenu): serves the tree and the
// properties of the menu it is given, from any item down to any depth, tells hosts what
// changed in it, and hands their events on. Calls naming items it does not hold, naming more
// items or property names than there can be, and calls past their caller's budget, are
// answered with D-Bus errors; a reply holds each item at most once.

#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <unordered_set>

#include "menubar/core/NativeMenu.h"
#include "menubar/core/SenderBudgets.h"
#include "menubar/qt/TrayDBusTypes.h"
#include "model/Clock.h"

namespace keelbar {

class DBusMenuExporter : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

  public:
    struct Handlers {
        // A host is about to show the menu's top level: bring it up to date through
        // setMenu(). Submenus are kept up to date with the rest and do not ask.
        std::function<void()> aboutToShow;
        // A host opened (true) or closed the menu.
        std::function<void(bool)> shown;
        // An item of the menu set last was clicked.
        std::function<void(std::int32_t)> clicked;
    };

    // How many calls a burst of one caller may hold, and how many a second after it. A call
    // that reads many items counts as one for each `itemsPerCall` of them. The budgets of at
    // most `budgetedCallers` callers are kept.
    static constexpr double burst = 200;
    static constexpr double perSecond = 100;
    static constexpr double itemsPerCall = 500;
    static constexpr std::size_t budgetedCallers = 64;
    // The most property names a call may ask for: the protocol has a dozen.
    static constexpr qsizetype maximumPropertyNames = 64;

    DBusMenuExporter(Handlers handlers, Clock& clock, QStringList iconThemePath,
                     QObject* parent = nullptr);

    // Takes the menu in and tells hosts what changed in it; true when anything did.
    bool setMenu(NativeMenu menu);
    const NativeMenu& menu() const { return menu_; }
    // Asks the hosts that show the menu to open it.
    void requestActivation(uint timestamp);

    uint version() const { return 3; }
    QString textDirection() const;
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return iconThemePath_; }

  public slots:
    Q_SCRIPTABLE uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                                keelbar::DBusMenuLayoutItem& layout);
    Q_SCRIPTABLE keelbar::DBusMenuItemPropertiesList GetGroupProperties(
        const QList<int>& ids, const QStringList& propertyNames);
    Q_SCRIPTABLE QDBusVariant GetProperty(int id, const QString& name);
    Q_SCRIPTABLE void Event(int id, const QString& eventId, const QDBusVariant& data,
                            uint timestamp);
    Q_SCRIPTABLE QList<int> EventGroup(const keelbar::DBusMenuEventList& events);
    Q_SCRIPTABLE bool AboutToShow(int id);
    Q_SCRIPTABLE QList<int> AboutToShowGroup(const QList<int>& ids, QList<int>& idErrors);

  signals:
    Q_SCRIPTABLE void ItemsPropertiesUpdated(const keelbar::DBusMenuItemPropertiesList& updated,
                                             const keelbar::DBusMenuItemKeysList& removed);
    Q_SCRIPTABLE void LayoutUpdated(uint revision, int parent);
    Q_SCRIPTABLE void ItemActivationRequested(int id, uint timestamp);

  private:
    // Takes `count` calls from the caller's budget; past it, answers the call with an error.
    bool admit(double count);
    // Whether a call may name `ids` items: no more than the menu holds. Else answers it with
    // an error.
    bool admitIDs(qsizetype ids);
    // Whether a call may ask for these property names; else answers it with an error.
    bool admitNames(const QStringList& names);
    // What a call that reads `items` items takes from the budget.
    static double costOf(std::size_t items);
    QVariantMap propertiesOf(int id, const QStringList& wanted) const;
    DBusMenuLayoutItem layoutOf(int id, int depth, const QStringList& wanted) const;
    // Handles one event; false when its item is not in the menu.
    bool handleEvent(int id, const QString& eventId);
    // Brings the menu up to date before the host shows the levels under the held `ids`;
    // returns those the host must read again.
    QList<int> prepareToShow(const QList<int>& ids);

    Handlers handlers_;
    Clock& clock_;
    QStringList iconThemePath_;
    SenderBudgets budgets_{burst, perSecond, budgetedCallers};
    NativeMenu menu_;
    uint revision_ = 1;
    // Submenus whose children changed while only a parent above them was named, not yet
    // asked to be shown since.
    std::unordered_set<std::int32_t> stale_;
    // While the application prepares the menu to be shown: the parents whose children or
    // their properties changed meanwhile.
    bool preparing_ = false;
    std::unordered_set<std::int32_t> touched_;
};

}  // namespace keelbar
