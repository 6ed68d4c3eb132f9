#pragma once
// The login item as a freedesktop.org autostart entry: enabled while the entry exists and is
// not hidden; registering writes it atomically, unregistering removes it.

#include <filesystem>
#include <optional>
#include <string>

#include "menubar/core/DesktopServices.h"

namespace keelbar {

class XdgAutostartLoginItem : public LoginItem {
  public:
    XdgAutostartLoginItem(std::filesystem::path entryFile, std::string program);

    Status status() override;
    std::optional<std::string> registerApp() override;
    std::optional<std::string> unregisterApp() override;

  private:
    std::filesystem::path entryFile_;
    std::string program_;
};

}  // namespace keelbar
