#pragma once
// The notice shown once, a second after the first launch: its texts, its buttons in order,
// and which button, if any, opens the menu at the pointer.

#include <cstddef>
#include <optional>

#include "menubar/core/DesktopServices.h"

namespace keelbar {

struct WelcomeNotice {
    static constexpr double delaySeconds = 1.0;

    AlertContent alert;
    // The index of the button that opens the menu at the pointer.
    std::optional<std::size_t> showsMenuButton;

    bool operator==(const WelcomeNotice&) const = default;
};

// `menuBarSettingsExist`: the system has a settings pane where menu-bar icons can be switched
// off. `opensAtLogin`: the login item reads enabled now.
WelcomeNotice welcomeNotice(bool iconIsVisible, bool menuBarSettingsExist, bool opensAtLogin);

}  // namespace keelbar
