/*
 * Serves a look as D-Bus properties and answers the calls of tray hosts. apply() stores the look
 * and its drawn images, from which the property getters read, so both are replaced before a change
 * signal goes out. A click must first fit its caller's budget; Activate and SecondaryActivate then
 * open the menu through a callback or fail with an error, depending on the host behind the
 * caller's bus name.
 */
#include "menubar/qt/StatusNotifierItem.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "menubar/qt/BusPeerHost.h"
#include "menubar/qt/CallerBudget.h"
#include "menubar/qt/QtColours.h"
#include "menubar/qt/Symbols.h"

namespace keelbar {

namespace {

// Where the panel's own ink is not known, a light shield edged in a dark line stands out on
// light and dark panels alike, and does not read as a greyed-out, disabled icon.
const QColor lightInk(0xf6, 0xf5, 0xf4);
const QColor darkEdge(0x24, 0x1f, 0x31);

}  // namespace

SniIconPixmapList drawnPixmaps(const StatusNotifierLook& look) {
    SniIconPixmapList pixmaps;
    const QColor colour =
        look.colour ? QtColours::resolve({*look.colour}, QGuiApplication::palette()) : lightInk;
    const std::optional<QColor> outline =
        look.colour ? std::nullopt : std::optional<QColor>(darkEdge);
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QImage image(size, size, QImage::Format_ARGB32);
        // A new QImage holds undefined pixels, so what the symbol leaves uncovered must be cleared
        // first.
        image.fill(Qt::transparent);
        {
            // The painter lives in its own scope so that it has finished with the image before the
            // pixels are read.
            QPainter painter(&image);
            Symbols::draw(painter, look.symbol, QRectF(0, 0, size, size), colour, 1.2, outline);
        }
        QByteArray pixels;
        pixels.reserve(size * size * 4);
        for (int y = 0; y < size; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < size; ++x) {
                // The protocol wants ARGB in network byte order. Appending channel by channel
                // gives that on every machine: 0xff241f31 becomes ff 24 1f 31, where a plain copy
                // on a little-endian one would give 31 1f 24 ff.
                pixels.append(static_cast<char>(qAlpha(line[x])));
                pixels.append(static_cast<char>(qRed(line[x])));
                pixels.append(static_cast<char>(qGreen(line[x])));
                pixels.append(static_cast<char>(qBlue(line[x])));
            }
        }
        pixmaps.push_back({size, size, pixels});
    }
    return pixmaps;
}

StatusNotifierItem::StatusNotifierItem(QString iconThemePath, QDBusObjectPath menuPath,
                                       Clicks clicks, Clock& clock, QObject* parent)
    : QObject(parent),
      iconThemePath_(std::move(iconThemePath)),
      menuPath_(std::move(menuPath)),
      clicks_(std::move(clicks)),
      clock_(clock) {
    registerTrayDBusTypes();
}

void StatusNotifierItem::apply(const StatusNotifierLook& look) {
    // applied_ is needed beside the comparison: a first look equal to the default-built look_ must
    // still be drawn.
    if (applied_ && look_ == look) return;
    // Hosts read everything when the item registers: the first look needs no signal.
    const StatusNotifierSignals changed =
        applied_ ? signalsFor(look_, look) : StatusNotifierSignals{};
    // Drawing six sizes is spared when, say, only the tooltip changed. The comparison above needs
    // the old look_, so that is replaced only after it.
    if (!applied_ || changed.newIcon) pixmaps_ = drawnPixmaps(look);
    applied_ = true;
    look_ = look;
    // Sent last, because hosts answer a signal by reading the properties again and must find the
    // new values.
    if (changed.newTitle) emit NewTitle();
    if (changed.newIcon) emit NewIcon();
    if (changed.newToolTip) emit NewToolTip();
    if (changed.newStatus) emit NewStatus(status());
    if (changed.newLabel) emit XAyatanaNewLabel(label(), labelGuide());
}

QString StatusNotifierItem::category() const {
    return QString::fromStdString(look_.category);
}

QString StatusNotifierItem::id() const {
    return QString::fromStdString(look_.id);
}

QString StatusNotifierItem::title() const {
    return QString::fromStdString(look_.title);
}

QString StatusNotifierItem::status() const {
    return QString::fromStdString(look_.status);
}

QString StatusNotifierItem::iconName() const {
    return QString::fromStdString(look_.iconName);
}

SniToolTip StatusNotifierItem::toolTip() const {
    // The protocol's order is icon name, images, title, description; the whole text goes in as the
    // title.
    return {QString(), {}, QString::fromStdString(look_.toolTip), QString()};
}

QString StatusNotifierItem::label() const {
    return QString::fromStdString(look_.label);
}

QString StatusNotifierItem::labelGuide() const {
    return QString::fromStdString(look_.labelGuide);
}

void StatusNotifierItem::ContextMenu(int x, int y) {
    if (!admitClick()) return;
    if (clicks_.openMenuAt) clicks_.openMenuAt(QPoint(x, y));
}

void StatusNotifierItem::Activate(int x, int y) {
    answerClick(x, y);
}

void StatusNotifierItem::SecondaryActivate(int x, int y) {
    answerClick(x, y);
}

void StatusNotifierItem::Scroll(int, const QString&) {}

void StatusNotifierItem::ProvideXdgActivationToken(const QString& token) {
    // The budget comes last in this test, so a token that nobody takes costs the caller nothing.
    if (!calledFromDBus() || !clicks_.tokenProvided || !admitClick()) return;
    // Qt now sends no reply when this returns. Whoever gets the message has to answer it, or the
    // host waits until its call times out.
    setDelayedReply(true);
    clicks_.tokenProvided(token, message());
}

void StatusNotifierItem::answerClick(int x, int y) {
    // Outside a D-Bus call there is no message to tell the caller from and none to fail, so
    // nothing happens.
    if (!calledFromDBus() || !admitClick()) return;
    if (trayHostTraits(callerHost()).activation == ActivationAnswer::openMenuAtPoint) {
        if (clicks_.openMenuAt) clicks_.openMenuAt(QPoint(x, y));
        return;
    }
    // The answer of an item that has no action but its menu.
    sendErrorReply(QDBusError::UnknownMethod,
                   QStringLiteral("The item is a menu: show its menu instead"));
}

// All calls that ask here share one budget per caller: a click that sends a token and then
// Activate uses two of the ten allowed at once. After that, about one call fits every 0.2 seconds.
bool StatusNotifierItem::admitClick() {
    return admitCaller(*this, clickBudgets_, clock_.uptime(), 1,
                       QStringLiteral("Too many clicks; try again in a moment"));
}

TrayHost StatusNotifierItem::callerHost() {
    const QString caller = message().service();
    if (const auto known = hosts_.constFind(caller); known != hosts_.constEnd()) return *known;
    const TrayHost host = trayHostOfBusName(connection(), caller);
    // Callers come and go; a flood of them must not grow the table.
    if (hosts_.size() >= 64) hosts_.clear();
    // The table holds 64 entries at most: a 65th caller finds it emptied and stands alone in it,
    // and the others are looked up anew at their next call.
    hosts_.insert(caller, host);
    return host;
}

}  // namespace keelbar
