#pragma once
// A tooltip from plain text. Qt shows a tooltip as rich text whenever it looks like markup,
// and the texts in Keelbar's tooltips hold VPN names and reasons from outside: such a text is
// handed over as the rich text that shows exactly its characters.

#include <QString>

namespace keelbar {

QString plainToolTip(const QString& text);

}  // namespace keelbar
