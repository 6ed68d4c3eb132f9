/*
 * Keeps the last look given to apply() and answers the hosts' D-Bus property reads from it. Texts
 * are converted to QString at each read, while the drawn images are made in apply() and kept. A
 * new look is stored before its change signals go out, so a host that reads back on a signal finds
 * the new values. Clicks that hosts report end in the one callback given at construction.
 */
#include "menubar/qt/StatusNotifierItem.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "menubar/qt/QtColours.h"
#include "menubar/qt/Symbols.h"

namespace keelbar {

namespace {

// This grey keeps at least 3:1 contrast to white, black and mid-grey panels alike, where the
// panel's own text colour is not known.
const QColor templateGrey(0x8a, 0x8a, 0x8a);

}  // namespace

// The colour is resolved against the palette at the moment of drawing, so the images hold fixed
// pixels and do not follow later palette changes by themselves.
SniIconPixmapList drawnPixmaps(const StatusNotifierLook& look) {
    SniIconPixmapList pixmaps;
    const QColor colour =
        look.colour ? QtColours::resolve({*look.colour}, QGuiApplication::palette()) : templateGrey;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QImage image(size, size, QImage::Format_ARGB32);
        // A new QImage has undefined contents; without the fill, the area around the symbol would
        // show garbage.
        image.fill(Qt::transparent);
        {
            // The block ends the painter before the pixels are read below.
            QPainter painter(&image);
            Symbols::draw(painter, look.symbol, QRectF(0, 0, size, size), colour, 1.2);
        }
        // The protocol wants 32-bit ARGB in network byte order, so the bytes are appended one at a
        // time, alpha first, whatever the machine's own order is. An opaque 0xff8a8a8a pixel
        // becomes ff 8a 8a 8a, and a 16-pixel image takes 16 * 16 * 4 = 1024 bytes.
        QByteArray pixels;
        pixels.reserve(size * size * 4);
        for (int y = 0; y < size; ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            for (int x = 0; x < size; ++x) {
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
                                       std::function<void()> activated, QObject* parent)
    : QObject(parent),
      iconThemePath_(std::move(iconThemePath)),
      menuPath_(std::move(menuPath)),
      activated_(std::move(activated)) {
    registerTrayDBusTypes();
}

void StatusNotifierItem::apply(const StatusNotifierLook& look) {
    if (applied_ && look_ == look) return;
    // Hosts read everything when the item registers: the first look needs no signal.
    const StatusNotifierSignals changed =
        applied_ ? signalsFor(look_, look) : StatusNotifierSignals{};
    // `changed` had to be worked out while look_ still held the old look. The images and look_ are
    // then both replaced before the first signal; when newIcon is not set, the former images stay.
    if (!applied_ || changed.newIcon) pixmaps_ = drawnPixmaps(look);
    applied_ = true;
    look_ = look;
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

// The text goes in the third field alone; the icon name, images and last text stay empty.
SniToolTip StatusNotifierItem::toolTip() const {
    return {QString(), {}, QString::fromStdString(look_.toolTip), QString()};
}

QString StatusNotifierItem::label() const {
    return QString::fromStdString(look_.label);
}

QString StatusNotifierItem::labelGuide() const {
    return QString::fromStdString(look_.labelGuide);
}

// The point on the screen is not used: this request and Activate both run the same callback, and
// an empty callback makes them do nothing.
void StatusNotifierItem::ContextMenu(int, int) {
    if (activated_) activated_();
}

void StatusNotifierItem::Activate(int, int) {
    if (activated_) activated_();
}

void StatusNotifierItem::SecondaryActivate(int, int) {}

void StatusNotifierItem::Scroll(int, const QString&) {}

}  // namespace keelbar
