#pragma once
// The user settings in QSettings' INI file "Keelbar/Keelbar.conf" of the user's configuration
// folder. Booleans come back from the settings file as the texts "true" and "false"; anything
// else is no boolean.
//
// Before every read and write the file is looked at (`checkSettingsFile`): one the settings
// could not read whole is moved aside and told, so that they never rewrite it without what
// they could not read; where it cannot be moved, the settings are kept in memory only. A read
// that finds the file as it was at the last look (`FileStamp`) takes what the settings hold
// without looking again: the tray reads a few settings at every refresh.

#include <QSettings>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "menubar/core/DesktopServices.h"
#include "model/Translator.h"
#include "model/posix/FileStamp.h"

namespace keelbar {

class QtSettings : public Settings {
  public:
    // `tell` is given, in words of `translator`, what became of a settings file that could not
    // be read: each move once, a file that could not be moved once.
    QtSettings(const Translator& translator, std::function<void(const std::string&)> tell);
    ~QtSettings() override;

    std::optional<bool> storedBoolean(const std::string& key) override;
    void setBoolean(const std::string& key, bool value) override;

    // Where the settings are kept.
    const std::filesystem::path& file() const { return file_; }

  private:
    // The settings on their file once it can be read; null while it is in the way.
    QSettings* settings();

    const Translator& translator_;
    std::function<void(const std::string&)> tell_;
    std::filesystem::path file_;
    std::unique_ptr<QSettings> settings_;
    // What is set while the file is in the way and could not be moved.
    std::map<std::string, bool> inMemory_;
    bool toldStuck_ = false;
    // The file as it was when last looked at and read, or none when it must be looked at.
    std::optional<FileStamp> readAt_;
};

}  // namespace keelbar
