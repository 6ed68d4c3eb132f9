#pragma once
// The tray's native menu on D-Bus (com.canonical.dbusmenu): serves the layout and properties
// of the menu it is given, tells hosts what changed, and hands their events on. Calls naming
// items it does not hold, and calls past its budget, are answered with D-Bus errors.

#include <QDBusContext>
#include <QObject>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "menubar/core/NativeMenu.h"
#include "menubar/core/RequestBudget.h"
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
        // A host is about to show the menu: bring it up to date through setMenu().
        std::function<void()> aboutToShow;
        // A host opened (true) or closed the menu.
        std::function<void(bool)> shown;
        // An item of the menu set last was clicked.
        std::function<void(std::int32_t)> clicked;
    };

    // How many calls a burst may hold, and how many a second after it.
    static constexpr double burst = 200;
    static constexpr double perSecond = 100;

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
    // Takes `count` calls from the budget; past it, answers the call with an error.
    bool admit(double count);
    bool holds(int id) const;
    // Handles one event; false when its item is not in the menu.
    bool handleEvent(int id, const QString& eventId);
    bool prepareToShow(int id);

    Handlers handlers_;
    Clock& clock_;
    QStringList iconThemePath_;
    RequestBudget budget_{burst, perSecond};
    NativeMenu menu_;
    uint revision_ = 1;
    bool changedWhilePreparing_ = false;
};

}  // namespace keelbar
