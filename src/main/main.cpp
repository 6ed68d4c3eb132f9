// The program's entry: a command word as the first argument runs the command line, --help and
// --version answer at once, and any other start runs the menu-bar application when there is
// a display for it.

#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "main/CLI.h"
#include "main/DisplayPlan.h"
#include "main/HostServices.h"
#include "main/MenuBarMode.h"
#include "main/StartupRequest.h"
#include "main/Usage.h"
#include "main/linux/CurrentHostPaths.h"
#include "main/linux/DisplayProbe.h"
#include "main/linux/UserLocale.h"
#include "model/posix/StderrDebugLog.h"
#include "model/posix/Subprocess.h"
#include "model/posix/TerminalSecretPrompt.h"

namespace {

int writeOut(const std::string& text, const keelbar::Translator& translator) {
    std::cout << text;
    if (!std::cout.flush()) {
        std::cerr << translator.translate("keelbar: could not write to standard output") << '\n';
        return keelbar::CLI::failed;
    }
    return keelbar::CLI::succeeded;
}

int runCommand(int argc, char** argv, const keelbar::Translator& translator) {
    // Interrupting a command also ends the tool it is running.
    keelbar::Subprocess::forwardTerminationSignals();
    keelbar::StderrDebugLog log(std::getenv("KEELBAR_DEBUG"));
    // A switch on may need a password: asked on the terminal, or, without one, left to the
    // tray's dialog. Other commands ask nothing and register no agent.
    const std::string_view command = argv[1];
    const bool switchesOn = command == "--connect" || command == "--toggle";
    std::optional<keelbar::TerminalSecretPrompt> secrets;
    std::optional<keelbar::HostServices::SecretAsking> asking;
    if (switchesOn) {
        secrets.emplace(keelbar::openPromptTerminal(STDIN_FILENO), translator);
        asking.emplace(keelbar::HostServices::SecretAsking{
            *secrets, [](std::function<void()> work) { work(); }});
    }
    keelbar::HostServices host(keelbar::HostServices::Mode::commandLine, log, std::move(asking));
    const std::vector<std::string> arguments(argv + 2, argv + argc);
    const auto notAsked = [&secrets] {
        return secrets ? secrets->notAsked() : std::optional<std::string>();
    };
    const int status = keelbar::CLI::run(argv[1], arguments, host.services(), host.switchLock(),
                                         host.translator(), std::cout, std::cerr, log, notAsked);
    if (!std::cout.flush()) {
        std::cerr << host.translator().translate(
                         "keelbar: could not write the listing to standard output")
                  << '\n';
        return keelbar::CLI::failed;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // The user's locale picks the language of the messages; a command sets it at its first
    // message, so that a listing or the version reads no locale files.
    const auto translator = keelbar::makeHostTranslator(keelbar::currentHostPaths().executable,
                                                        keelbar::LocaleSetting::setAtFirstText);
    switch (keelbar::startupRequest(argc >= 2 ? argv[1] : nullptr)) {
        case keelbar::StartupRequest::command:
            return runCommand(argc, argv, *translator);
        case keelbar::StartupRequest::help:
            return writeOut(keelbar::Usage::helpText(*translator), *translator);
        case keelbar::StartupRequest::version:
            return writeOut(keelbar::Usage::versionText(), *translator);
        case keelbar::StartupRequest::menuBar:
            break;
    }
    // Before the tray starts any thread.
    keelbar::useUserLocale();
    // Decided before the toolkit is loaded, which would end the process without a display.
    const char* platform = keelbar::platformOption(argc, argv);
    const keelbar::DisplayPlan plan =
        keelbar::displayPlan({platform ? platform : std::getenv("QT_QPA_PLATFORM"),
                              std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"),
                              std::getenv("WAYLAND_SOCKET"), std::getenv("XDG_RUNTIME_DIR")});
    if (!keelbar::displayAvailable(plan)) {
        std::cerr << keelbar::Usage::noDisplayText(plan, *translator);
        return keelbar::CLI::failed;
    }
    return keelbar::runMenuBarMode(argc, argv);
}
