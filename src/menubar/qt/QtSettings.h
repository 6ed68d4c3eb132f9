#pragma once
// The user settings in QSettings for organisation and application "Keelbar". Booleans come
// back from the settings file as the texts "true" and "false"; anything else is no boolean.

#include <QSettings>

#include "menubar/core/DesktopServices.h"

namespace keelbar {

class QtSettings : public Settings {
  public:
    QtSettings();
    std::optional<bool> storedBoolean(const std::string& key) override;
    void setBoolean(const std::string& key, bool value) override;

  private:
    QSettings settings_;
};

}  // namespace keelbar
