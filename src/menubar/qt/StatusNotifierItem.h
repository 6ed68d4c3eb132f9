#pragma once
// The program's icon as a StatusNotifierItem (org.kde.StatusNotifierItem) on D-Bus: its
// identity, the themed shield with drawn images as a fallback, the tooltip, the label beside
// the icon and the menu's path. A new look sends the protocol's change signals for what changed.

#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <functional>

#include "menubar/core/SenderBudgets.h"
#include "menubar/core/StatusNotifierLook.h"
#include "menubar/core/TrayHost.h"
#include "menubar/qt/TrayDBusTypes.h"
#include "model/Clock.h"

namespace keelbar {

class StatusNotifierItem : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
    Q_PROPERTY(QString Category READ category)
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(QString Title READ title)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(int WindowId READ windowId)
    Q_PROPERTY(QString IconThemePath READ iconThemePath)
    Q_PROPERTY(QDBusObjectPath Menu READ menu)
    Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
    Q_PROPERTY(QString IconName READ iconName)
    Q_PROPERTY(keelbar::SniIconPixmapList IconPixmap READ iconPixmap)
    Q_PROPERTY(QString OverlayIconName READ noIconName)
    Q_PROPERTY(keelbar::SniIconPixmapList OverlayIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionIconName READ noIconName)
    Q_PROPERTY(keelbar::SniIconPixmapList AttentionIconPixmap READ noPixmaps)
    Q_PROPERTY(QString AttentionMovieName READ noIconName)
    Q_PROPERTY(keelbar::SniToolTip ToolTip READ toolTip)
    Q_PROPERTY(QString XAyatanaLabel READ label)
    Q_PROPERTY(QString XAyatanaLabelGuide READ labelGuide)

  public:
    // What the item does with a host's clicks.
    struct Clicks {
        // The menu at a point on the screen, for a host that shows none itself on this click.
        std::function<void(QPoint point)> openMenuAt;
        // The token that lets a window opened by the click come to the front, with the host's
        // call, which waits for its answer until the click shows whether it opens one.
        std::function<void(const QString& token, const QDBusMessage& call)> tokenProvided;
    };

    // `clock` paces each caller's clicks.
    StatusNotifierItem(QString iconThemePath, QDBusObjectPath menuPath, Clicks clicks, Clock& clock,
                       QObject* parent = nullptr);

    // How many clicks a caller may make at once, and how many a second after them: more than a
    // person's hand makes, far fewer than a flood that would keep the tray opening its menu.
    static constexpr double clickBurst = 10;
    static constexpr double clicksPerSecond = 5;

    // Shows the look; the change signals go out for what differs from the last one.
    void apply(const StatusNotifierLook& look);
    const StatusNotifierLook& look() const { return look_; }

    QString category() const;
    QString id() const;
    QString title() const;
    QString status() const;
    int windowId() const { return 0; }
    QString iconThemePath() const { return iconThemePath_; }
    QDBusObjectPath menu() const { return menuPath_; }
    // The item is its menu: hosts that read this show the menu on a click rather than
    // calling Activate.
    bool itemIsMenu() const { return true; }
    QString iconName() const;
    SniIconPixmapList iconPixmap() const { return pixmaps_; }
    SniToolTip toolTip() const;
    QString label() const;
    QString labelGuide() const;
    QString noIconName() const { return {}; }
    SniIconPixmapList noPixmaps() const { return {}; }

  public slots:
    // Hosts call it where they draw no menu themselves.
    Q_SCRIPTABLE void ContextMenu(int x, int y);
    // A left or middle click: answered as the calling host needs to show the menu.
    Q_SCRIPTABLE void Activate(int x, int y);
    Q_SCRIPTABLE void SecondaryActivate(int x, int y);
    Q_SCRIPTABLE void Scroll(int delta, const QString& orientation);
    Q_SCRIPTABLE void ProvideXdgActivationToken(const QString& token);

  signals:
    Q_SCRIPTABLE void NewTitle();
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewAttentionIcon();
    Q_SCRIPTABLE void NewOverlayIcon();
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewStatus(const QString& status);
    Q_SCRIPTABLE void XAyatanaNewLabel(const QString& label, const QString& guide);

  private:
    // Fails the call so that the host shows the menu, or opens it at the point, as the
    // calling host needs.
    void answerClick(int x, int y);
    TrayHost callerHost();
    // Whether the calling program's click fits its budget; else fails the call.
    bool admitClick();

    QString iconThemePath_;
    QDBusObjectPath menuPath_;
    Clicks clicks_;
    Clock& clock_;
    SenderBudgets clickBudgets_{clickBurst, clicksPerSecond, 64};
    // Each caller's host, found once: unique names are never reused on a bus.
    QHash<QString, TrayHost> hosts_;
    StatusNotifierLook look_;
    bool applied_ = false;
    SniIconPixmapList pixmaps_;
};

// The look's symbol drawn at the sizes trays use, for hosts that cannot find the themed icon.
SniIconPixmapList drawnPixmaps(const StatusNotifierLook& look);

}  // namespace keelbar
