#include "MenuBarPlatform.h"

#include <cstdlib>

#include "ExecutablePath.h"
#include "NotABundleInstaller.h"
#include "XdgAutostartLoginItem.h"

namespace keelbar {

MenuBarPlatform::MenuBarPlatform()
    : loginItem(std::make_unique<XdgAutostartLoginItem>(
          XdgAutostartLoginItem::entryFileFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
          executablePath())),
      // Programs here are not application bundles: wherever this one runs counts as installed.
      installer(std::make_unique<NotABundleInstaller>()) {}

}  // namespace keelbar
