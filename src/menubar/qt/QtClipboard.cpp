/*
 * Hands UTF-8 text to the application's clipboard, in place of its earlier content.
 */
#include "menubar/qt/QtClipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace keelbar {

void QtClipboard::copy(const std::string& text) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(text));
}

}  // namespace keelbar
