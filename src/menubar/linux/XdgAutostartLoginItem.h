#pragma once
// The login item as a freedesktop.org autostart entry: enabled while the entry exists and is
// neither hidden nor switched off; registering writes it atomically, unregistering removes it.

#include <filesystem>
#include <optional>
#include <string>

#include "menubar/core/DesktopServices.h"
#include "menubar/linux/AutostartProgram.h"
#include "model/Translator.h"

namespace keelbar {

class XdgAutostartLoginItem : public LoginItem {
  public:
    // The entry starts `program` and shows the icon named `iconName`; `translator` words the
    // failures.
    XdgAutostartLoginItem(std::filesystem::path entryFile, AutostartProgram program,
                          std::string iconName, const Translator& translator);

    Status status() override;
    std::optional<std::string> registerApp() override;
    std::optional<std::string> unregisterApp() override;

  private:
    std::filesystem::path entryFile_;
    AutostartProgram program_;
    std::string iconName_;
    const Translator& translator_;
};

}  // namespace keelbar
