#pragma once
// The program's icon as a StatusNotifierItem (org.kde.StatusNotifierItem) on D-Bus: its
// identity, the themed shield with drawn images as a fallback, the tooltip, the label beside
// the icon and the menu's path. A new look sends the protocol's change signals for what changed.

#include <QDBusContext>
#include <QDBusObjectPath>
#include <QObject>
#include <functional>

#include "menubar/core/StatusNotifierLook.h"
#include "menubar/qt/TrayDBusTypes.h"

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
    // `activated`: a host asked for the item's main action, at a point on the screen.
    StatusNotifierItem(QString iconThemePath, QDBusObjectPath menuPath,
                       std::function<void()> activated, QObject* parent = nullptr);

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
    // The host shows the menu on a click rather than calling Activate.
    bool itemIsMenu() const { return true; }
    QString iconName() const;
    SniIconPixmapList iconPixmap() const { return pixmaps_; }
    SniToolTip toolTip() const;
    QString label() const;
    QString labelGuide() const;
    QString noIconName() const { return {}; }
    SniIconPixmapList noPixmaps() const { return {}; }

  public slots:
    Q_SCRIPTABLE void ContextMenu(int x, int y);
    Q_SCRIPTABLE void Activate(int x, int y);
    Q_SCRIPTABLE void SecondaryActivate(int x, int y);
    Q_SCRIPTABLE void Scroll(int delta, const QString& orientation);

  signals:
    Q_SCRIPTABLE void NewTitle();
    Q_SCRIPTABLE void NewIcon();
    Q_SCRIPTABLE void NewAttentionIcon();
    Q_SCRIPTABLE void NewOverlayIcon();
    Q_SCRIPTABLE void NewToolTip();
    Q_SCRIPTABLE void NewStatus(const QString& status);
    Q_SCRIPTABLE void XAyatanaNewLabel(const QString& label, const QString& guide);

  private:
    QString iconThemePath_;
    QDBusObjectPath menuPath_;
    std::function<void()> activated_;
    StatusNotifierLook look_;
    bool applied_ = false;
    SniIconPixmapList pixmaps_;
};

// The look's symbol drawn at the sizes trays use, for hosts that cannot find the themed icon.
SniIconPixmapList drawnPixmaps(const StatusNotifierLook& look);

}  // namespace keelbar
