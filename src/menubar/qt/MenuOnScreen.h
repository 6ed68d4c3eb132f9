#pragma once
// Where a Qt menu of a given size opens beside an anchor on the screen that holds it: the
// placement decision applied to that screen's geometry, inside the frame Qt keeps pop-up
// menus from the screen's edges.

#include <QMenu>
#include <QRect>
#include <QSize>

namespace keelbar {

QRect menuBeside(const QMenu& menu, const QRect& anchor, const QSize& size);

}  // namespace keelbar
