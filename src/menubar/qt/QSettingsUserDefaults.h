#pragma once
// The user defaults in QSettings for organisation and application "Keelbar". Booleans come
// back from the settings file as the texts "true" and "false"; anything else is no boolean.

#include <QSettings>

#include "menubar/core/DesktopServices.h"

namespace keelbar {

class QSettingsUserDefaults : public UserDefaults {
  public:
    QSettingsUserDefaults();
    std::optional<bool> storedBoolean(const std::string& key) override;
    void setBoolean(const std::string& key, bool value) override;

  private:
    QSettings settings_;
};

}  // namespace keelbar
