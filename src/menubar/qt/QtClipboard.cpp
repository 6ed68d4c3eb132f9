/*
 * Converts the text from UTF-8 and makes it the contents of Qt's clipboard.
 */
#include "menubar/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace keelbar {

std::optional<std::string> QtClipboard::copy(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
    return std::nullopt;
}

}  // namespace keelbar
