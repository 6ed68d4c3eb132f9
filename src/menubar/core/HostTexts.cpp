#include "menubar/core/HostTexts.h"

namespace keelbar {

std::string showNameTitle(DesktopHost host) {
    switch (host) {
        case DesktopHost::macOS:
            return "Show Name in Menu Bar";
        case DesktopHost::linuxDesktop:
            return "Show Name in Panel";
    }
    return {};
}

}  // namespace keelbar
