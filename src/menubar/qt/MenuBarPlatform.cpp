/*
 * Picks the login item as the platform is constructed: an XDG autostart entry, placed by two
 * environment variables, for this executable.
 */
#include "menubar/qt/MenuBarPlatform.h"

#include <cstdlib>

#include "main/linux/ExecutablePath.h"
#include "menubar/linux/XdgAutostartLoginItem.h"

namespace keelbar {

MenuBarPlatform::MenuBarPlatform()
    : loginItem(std::make_unique<XdgAutostartLoginItem>(
          XdgAutostartLoginItem::entryFileFor(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")),
          executablePath())) {}

}  // namespace keelbar
