#pragma once
// The login item as a freedesktop.org autostart entry: enabled while the entry is a regular
// file of at most 64 KiB that is neither hidden nor switched off; registering writes it
// atomically, unregistering removes it. A folder, named pipe, device or socket in the entry's
// place reads as off and is named when registering, which leaves it alone.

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
    // Why registering may not replace what is in the entry's place; none for a file or nothing.
    std::optional<std::string> inTheWay() const;

    std::filesystem::path entryFile_;
    AutostartProgram program_;
    std::string iconName_;
    const Translator& translator_;
};

}  // namespace keelbar
