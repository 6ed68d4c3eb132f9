#pragma once
// The notice shown once, a second after the first launch: its texts in the host's words, its
// buttons in order, and which button, if any, opens the menu at the pointer.

#include <cstddef>
#include <optional>

#include "menubar/core/DesktopServices.h"
#include "menubar/core/HostTexts.h"
#include "menubar/core/MissingTray.h"
#include "menubar/core/TrayKind.h"
#include "model/Translator.h"

namespace keelbar {

struct WelcomeNotice {
    static constexpr double delaySeconds = 1.0;

    AlertContent alert;
    // The index of the button that opens the menu at the pointer.
    std::optional<std::size_t> showsMenuButton;

    bool operator==(const WelcomeNotice&) const = default;
};

// `menuBarSettingsExist`: the system has a settings pane where menu-bar icons can be switched
// off. `opensAtLogin`: the login item reads enabled now. Without any tray the notice says so,
// what makes `desktop` show tray icons, and how to reach the menu all the same. The texts are
// in the language of `translator`.
WelcomeNotice welcomeNotice(DesktopHost host, IconShown icon, bool menuBarSettingsExist,
                            bool opensAtLogin, const Translator& translator,
                            TrayDesktop desktop = TrayDesktop::other);

}  // namespace keelbar
