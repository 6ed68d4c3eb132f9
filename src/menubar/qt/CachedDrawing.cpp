/*
 * Looks a drawing up in Qt's pixmap cache by look, size and pixel ratio, and runs `draw` only on a
 * miss.
 */
#include "menubar/qt/CachedDrawing.h"

#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

namespace keelbar {

void paintCached(QWidget& widget, const QString& look, const std::function<void(QPainter&)>& draw) {
    const qreal ratio = widget.devicePixelRatioF();
    const QString key = QStringLiteral("keelbar %1 %2x%3 @%4")
                            .arg(look)
                            .arg(widget.width())
                            .arg(widget.height())
                            .arg(ratio);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        // Sized in device pixels: a 20 by 20 widget at ratio 2 gets 40 by 40, while `draw` still
        // works in widget coordinates.
        pixmap = QPixmap(widget.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter drawing(&pixmap);
        draw(drawing);
        drawing.end();
        QPixmapCache::insert(key, pixmap);
    }
    QPainter(&widget).drawPixmap(0, 0, pixmap);
}

}  // namespace keelbar
