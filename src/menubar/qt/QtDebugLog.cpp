#include "menubar/qt/QtDebugLog.h"

#include <QLoggingCategory>

#include "model/Escaping.h"
#include "model/posix/StderrDebugLog.h"

namespace keelbar {

namespace {

Q_LOGGING_CATEGORY(switchingCategory, "keelbar.switching", QtInfoMsg)
Q_LOGGING_CATEGORY(networkManagerCategory, "keelbar.networkmanager", QtInfoMsg)
Q_LOGGING_CATEGORY(lockCategory, "keelbar.lock", QtInfoMsg)
Q_LOGGING_CATEGORY(notificationsCategory, "keelbar.notifications", QtInfoMsg)

const QLoggingCategory& categoryOf(DebugTopic topic) {
    switch (topic) {
        case DebugTopic::switching:
            return switchingCategory();
        case DebugTopic::networkManager:
            return networkManagerCategory();
        case DebugTopic::lock:
            return lockCategory();
        case DebugTopic::notifications:
            return notificationsCategory();
    }
    return switchingCategory();
}

}  // namespace

QtDebugLog::QtDebugLog(const char* setting) : everything_(StderrDebugLog::asksForLog(setting)) {}

bool QtDebugLog::enabled(DebugTopic topic) const {
    return everything_ || categoryOf(topic).isDebugEnabled();
}

void QtDebugLog::write(DebugTopic topic, const std::string& line) {
    // Qt's message handler writes one message at a time, from any thread; the line's names and
    // the back end's words escaped, as on the command line.
    QMessageLogger(nullptr, 0, nullptr, categoryOf(topic).categoryName()).debug().noquote()
        << QString::fromStdString(Escaping::escaped(line));
}

}  // namespace keelbar
