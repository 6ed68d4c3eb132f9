#pragma once
// Every service of the host the program works through, built for this host in one place: its
// paths, the translation of its texts, the clock, the back end chosen for this run (NetworkManager,
// the network tool or the demo stand-in), the switch lock and, for the tray, the login item and the
// self-installation's system. The toolkit's own services (event loop, settings, dialogs) are the
// tray module's.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "install/MoverSystem.h"
#include "main/BackendChoice.h"
#include "main/HostPaths.h"
#include "main/linux/UserLocale.h"
#include "menubar/core/DesktopServices.h"
#include "menubar/core/HostTexts.h"
#include "model/DebugLog.h"
#include "model/SecretPrompt.h"
#include "model/ServiceContext.h"
#include "model/ToolRunner.h"
#include "model/Translator.h"
#include "model/posix/FlockSwitchLock.h"
#include "model/posix/SystemClock.h"

namespace keelbar {

// The program's texts in the user's language, from the catalogues installed beside the
// executable (share/locale in the build tree as when installed); `setting` says who sets the
// user's locale.
std::unique_ptr<Translator> makeHostTranslator(const std::filesystem::path& executable,
                                               LocaleSetting setting = LocaleSetting::setByProgram);

// The language those texts come out in, as gettext chooses it from the locale variables among
// the installed catalogues; none where they stay English.
std::optional<std::string> hostMessageLanguage(const std::filesystem::path& executable);

class HostServices {
  public:
    enum class Mode {
        // One command: reads wait for the back end's answer, switches for its reply.
        commandLine,
        // The tray: nothing may block the main thread.
        menuBar,
    };

    // Who asks the person for what a VPN needs at connect time, and through what work is run
    // where it may ask (the tray's main loop; at once for a command).
    struct SecretAsking {
        SecretPrompt& prompt;
        std::function<void(std::function<void()>)> post;
    };

    // `log` hears what the back end did and why, for maintainers. With `asking`, the
    // NetworkManager back end registers a secret agent that asks through it.
    HostServices(Mode mode, DebugLog& log, std::optional<SecretAsking> asking = std::nullopt);
    ~HostServices();
    HostServices(const HostServices&) = delete;
    HostServices& operator=(const HostServices&) = delete;

    const HostPaths& paths() const { return paths_; }
    const Translator& translator() const { return *translator_; }
    const BackendChoice& choice() const { return choice_; }
    ServiceContext services() { return {*backend_, clock_}; }
    VPNBackend& backend() { return *backend_; }
    SwitchLock& switchLock() { return lock_; }
    Clock& clock() { return clock_; }
    // The tray's; they exist only in that mode.
    LoginItem& loginItem() { return *loginItem_; }
    MoverSystem& moverSystem() { return *moverSystem_; }
    // No system settings pane for tray icons exists on this host.
    static constexpr bool hasMenuBarSettings = false;
    // The texts speak of the system tray and the panel.
    static constexpr DesktopHost desktop = DesktopHost::linuxDesktop;

  private:
    HostPaths paths_;
    std::unique_ptr<Translator> translator_;
    BackendChoice choice_;
    SystemClock clock_;
    std::unique_ptr<ToolRunner> tool_;
    std::unique_ptr<ConnectionStarter> starter_;
    std::unique_ptr<VPNBackend> backend_;
    FlockSwitchLock lock_;
    std::unique_ptr<LoginItem> loginItem_;
    std::unique_ptr<MoverSystem> moverSystem_;
};

}  // namespace keelbar
