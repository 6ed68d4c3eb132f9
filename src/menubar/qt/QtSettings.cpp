/*
 * Keeps boolean settings through one QSettings object, made the first time the file proves usable.
 * Reads and writes both get it from settings(), which has the file checked and gives null while
 * the file is stuck; values then live in a map. A read skips that check while the file's stamp
 * equals the one kept from the last good look, and a write renews the stamp.
 */
#include "menubar/qt/QtSettings.h"

#include <QStandardPaths>
#include <cstring>

#include "menubar/linux/SettingsFileCheck.h"

namespace keelbar {

namespace {

std::filesystem::path settingsFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return std::filesystem::path(folder.toStdString()) / "Keelbar" / "Keelbar.conf";
}

}  // namespace

QtSettings::QtSettings(const Translator& translator, std::function<void(const std::string&)> tell)
    : translator_(translator), tell_(std::move(tell)), file_(settingsFile()) {
    // Run for its check alone, so that a file moved aside or stuck is told during construction; it
    // uses the three members initialised above.
    settings();
}

QtSettings::~QtSettings() = default;

QSettings* QtSettings::settings() {
    const SettingsFileCheck check = checkSettingsFile(file_);
    switch (check.outcome) {
        case SettingsFileCheck::Outcome::usable:
            break;
        case SettingsFileCheck::Outcome::movedAside:
            tell_(translator_.translate(
                // TRANSLATORS: %1 is the settings file, %2 where it was moved.
                "The settings file \u201C%1\u201D could not be read and was moved to "
                "\u201C%2\u201D. Keelbar uses its default settings.",
                {file_.string(), check.movedTo.string()}));
            break;
        case SettingsFileCheck::Outcome::stuck:
            if (!toldStuck_) {
                toldStuck_ = true;
                tell_(translator_.translate(
                    // TRANSLATORS: %1 is the settings file, %2 the system's reason.
                    "The settings file \u201C%1\u201D could not be read, nor moved aside: %2. "
                    "Keelbar keeps its settings only until it quits.",
                    {file_.string(), std::strerror(check.error)}));
            }
            // An object made earlier may still be in settings_; null keeps callers from using it
            // while the file is stuck.
            return nullptr;
    }
    if (!settings_) {
        settings_ = std::make_unique<QSettings>(QString::fromStdString(file_.string()),
                                                QSettings::IniFormat);
    }
    return settings_.get();
}

std::optional<bool> QtSettings::storedBoolean(const std::string& key) {
    QSettings* settings = settings_.get();
    if (!settings || !readAt_ || fileStamp(file_) != readAt_) {
        // Cleared first, so that the early return below leaves no stamp and the next read checks
        // the file again.
        readAt_.reset();
        settings = this->settings();
        if (!settings) {
            const auto kept = inMemory_.find(key);
            return kept == inMemory_.end() ? std::nullopt : std::optional<bool>(kept->second);
        }
        settings->sync();
        readAt_ = fileStamp(file_);
    }
    const QVariant value = settings->value(QString::fromStdString(key));
    // The INI format keeps no types: a value loaded from the file is text, while one set in this
    // process can still be a bool. Only the exact lower-case words count, so "TRUE" or "1" gives
    // none.
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("true")) return true;
        if (text == QLatin1String("false")) return false;
    }
    return std::nullopt;
}

void QtSettings::setBoolean(const std::string& key, bool value) {
    QSettings* settings = this->settings();
    if (!settings) {
        inMemory_[key] = value;
        return;
    }
    settings->setValue(QString::fromStdString(key), value);
    settings->sync();
    // The stamp of the file just written lets the next read go straight to the object. After a
    // failed write there is no stamp, so that read checks the file first.
    readAt_ = settings->status() == QSettings::NoError ? fileStamp(file_) : std::nullopt;
}

}  // namespace keelbar
