/*
 * Reads and writes booleans in step with the settings file, syncing around each access.
 */
#include "menubar/qt/QtSettings.h"

namespace keelbar {

QtSettings::QtSettings() : settings_("Keelbar", "Keelbar") {}

std::optional<bool> QtSettings::storedBoolean(const std::string& key) {
    settings_.sync();
    // A value set by this process may still be a real boolean, one read from the file a text. A
    // missing key, or a text such as "1", gives nullopt.
    const QVariant value = settings_.value(QString::fromStdString(key));
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("true")) return true;
        if (text == QLatin1String("false")) return false;
    }
    return std::nullopt;
}

void QtSettings::setBoolean(const std::string& key, bool value) {
    settings_.setValue(QString::fromStdString(key), value);
    settings_.sync();
}

}  // namespace keelbar
