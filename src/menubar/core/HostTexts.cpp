#include "menubar/core/HostTexts.h"

namespace keelbar {

std::string showNameTitle(DesktopHost host, const Translator& translator) {
    switch (host) {
        case DesktopHost::macOS:
            return translator.translate("Show Name in Menu Bar");
        case DesktopHost::linuxDesktop:
            return translator.translate(
                // TRANSLATORS: the panel is the desktop's bar that holds the system tray.
                "Show Name in Panel");
    }
    return {};
}

}  // namespace keelbar
