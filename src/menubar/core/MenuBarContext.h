#pragma once
// Everything the menu-bar application is given by its host: the connection model's platform
// and monitoring, and the seams of the desktop it runs on.

#include "install/Installer.h"
#include "menubar/core/DesktopServices.h"
#include "menubar/core/HostTexts.h"
#include "menubar/core/MissingTray.h"
#include "menubar/core/Notifier.h"
#include "model/MonitorContext.h"
#include "model/ServiceContext.h"
#include "model/Translator.h"

namespace keelbar {

struct MenuBarContext {
    ServiceContext services;
    MonitorContext monitor;
    Settings& settings;
    LoginItem& loginItem;
    Installer& installer;
    Dialogs& dialogs;
    ProgramLauncher& programs;
    Clipboard& clipboard;
    Notifier& notifier;
    // Every text the interface shows passes through it.
    const Translator& translator;
    // The system has a settings pane where menu-bar icons can be switched off.
    bool hasMenuBarSettings = false;
    // The configurations are the demo stand-in's.
    bool isDemo = false;
    // Whose words the user-visible texts speak.
    DesktopHost host = DesktopHost::macOS;
    // What the texts name as the remedy where no tray shows the icon.
    TrayDesktop trayDesktop = TrayDesktop::other;
};

}  // namespace keelbar
