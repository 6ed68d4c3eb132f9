/*
 * Passes ordinary text through untouched and converts only what Qt would take for markup.
 */
#include "menubar/qt/PlainToolTip.h"

#include <QTextDocument>

namespace keelbar {

QString plainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpacePre);
}

}  // namespace keelbar
