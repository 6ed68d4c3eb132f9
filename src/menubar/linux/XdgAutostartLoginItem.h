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

    // $XDG_CONFIG_HOME/autostart/keelbar.desktop, with ~/.config when the variable is unset,
    // empty or not absolute; empty when neither gives an absolute folder.
    static std::filesystem::path entryFileFor(const char* xdgConfigHome, const char* home);

    Status status() override;
    std::optional<std::string> registerApp() override;
    std::optional<std::string> unregisterApp() override;

  private:
    std::filesystem::path entryFile_;
    std::string program_;
};

}  // namespace keelbar
