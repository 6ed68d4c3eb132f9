// The program's entry: a command word as the first argument runs the command line, --help and
// --version answer at once, a command line it cannot follow is refused with status 2, and a
// start with no arguments but the tray's own runs the menu-bar application when there is a
// display for it.

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "main/CLI.h"
#include "main/DisplayPlan.h"
#include "main/DisplayStart.h"
#include "main/HostPaths.h"
#include "main/HostServices.h"
#include "main/MenuBarMode.h"
#include "main/PrivateFolderChoice.h"
#include "main/StartupRequest.h"
#include "main/Usage.h"
#include "main/linux/CurrentHostPaths.h"
#include "main/linux/DisplayProbe.h"
#include "main/linux/PlatformPluginCheck.h"
#include "main/linux/UserLocale.h"
#include "model/posix/FileOutput.h"
#include "model/posix/StderrDebugLog.h"
#include "model/posix/Subprocess.h"
#include "model/posix/TerminalSecretPrompt.h"

namespace {

// Standard output and error, written as the texts are made; neither is a stream, so no
// stream or locale of the C++ runtime is made for a run.
struct StandardOutputs {
    keelbar::FileOutput out{STDOUT_FILENO};
    keelbar::FileOutput err{STDERR_FILENO};
};

int writeOut(const std::string& text, const keelbar::Translator& translator,
             StandardOutputs& outputs) {
    outputs.out.write(text);
    if (outputs.out.failed()) {
        outputs.err.write(translator.translate("keelbar: could not write to standard output") +
                          '\n');
        return keelbar::CLI::failed;
    }
    return keelbar::CLI::succeeded;
}

// Where the lock and the socket are kept when the runtime folder cannot be trusted: said once
// a run, by the command or the tray that uses them.
void sayWherePrivateFilesAreKept(const keelbar::HostPaths& paths,
                                 const keelbar::Translator& translator, keelbar::Output& err) {
    if (const auto notice = keelbar::privateFolderNotice(paths.privateFolder, translator)) {
        err.write(*notice + '\n');
    }
}

int runCommand(const keelbar::Startup& start, const keelbar::Translator& translator,
               StandardOutputs& outputs) {
    // Interrupting a command also ends the tool it is running.
    keelbar::Subprocess::forwardTerminationSignals();
    keelbar::StderrDebugLog log(std::getenv("KEELBAR_DEBUG"));
    // A switch on may need a password: asked on the terminal, or, without one, left to the
    // tray's dialog. Other commands ask nothing and register no agent.
    const std::string_view command = start.command;
    const bool switchesOn = command == "--connect" || command == "--toggle";
    std::optional<keelbar::TerminalSecretPrompt> secrets;
    std::optional<keelbar::HostServices::SecretAsking> asking;
    if (switchesOn) {
        secrets.emplace(keelbar::openPromptTerminal(STDIN_FILENO), translator);
        asking.emplace(keelbar::HostServices::SecretAsking{
            *secrets, [](std::function<void()> work) { work(); }});
    }
    keelbar::HostServices host(keelbar::HostServices::Mode::commandLine, log, std::move(asking));
    const auto notAsked = [&secrets] {
        return secrets ? secrets->notAsked() : std::optional<std::string>();
    };
    const int status =
        keelbar::CLI::run(command, start.names, host.services(), host.switchLock(),
                          host.translator(), outputs.out, outputs.err, log, notAsked);
    if (outputs.out.failed()) {
        outputs.err.write(
            host.translator().translate("keelbar: could not write the listing to standard output") +
            '\n');
        return keelbar::CLI::failed;
    }
    return status;
}

// The tray on X11 through the toolkit's "-platform xcb" option, which, unlike QT_QPA_PLATFORM,
// the programs the tray starts do not inherit.
int runOnX11(int argc, char** argv) {
    static char option[] = "-platform";
    static char platform[] = "xcb";
    std::vector<char*> arguments(argv, argv + argc);
    arguments.insert(arguments.begin() + 1, {option, platform});
    arguments.push_back(nullptr);
    return keelbar::runMenuBarMode(argc + 2, arguments.data());
}

}  // namespace

int main(int argc, char** argv) {
    // The user's locale picks the language of the messages; a command sets it at its first
    // message, so that a listing or the version reads no locale files.
    const keelbar::HostPaths paths = keelbar::currentHostPaths();
    const auto translator =
        keelbar::makeHostTranslator(paths.executable, keelbar::LocaleSetting::setAtFirstText);
    const keelbar::Startup start =
        keelbar::startup(std::vector<std::string_view>(argv + std::min(argc, 1), argv + argc));
    StandardOutputs outputs;
    switch (start.request) {
        case keelbar::StartupRequest::command:
            // Only the switches take the lock; a listing uses neither it nor the socket.
            if (start.command != "--list" && start.command != "--list-json") {
                sayWherePrivateFilesAreKept(paths, *translator, outputs.err);
            }
            return runCommand(start, *translator, outputs);
        case keelbar::StartupRequest::help:
            return writeOut(keelbar::Usage::helpText(*translator), *translator, outputs);
        case keelbar::StartupRequest::version:
            return writeOut(keelbar::Usage::versionText(*translator), *translator, outputs);
        case keelbar::StartupRequest::usageError:
            outputs.err.write(keelbar::Usage::usageErrorText(start.error, *translator));
            return keelbar::CLI::usage;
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
    const bool waylandPlugin =
        plan.wayland && keelbar::platformPluginInstalled(plan.waylandPlatforms,
                                                         paths.executable.parent_path().string());
    switch (keelbar::displayStart(plan, keelbar::answeringServers(plan), waylandPlugin)) {
        case keelbar::DisplayStart::noDisplay:
            outputs.err.write(keelbar::Usage::noDisplayText(plan, *translator));
            return keelbar::CLI::failed;
        case keelbar::DisplayStart::noWaylandPlugin:
            outputs.err.write(keelbar::Usage::noWaylandPluginText(*translator));
            return keelbar::CLI::failed;
        case keelbar::DisplayStart::x11Instead:
            outputs.err.write(keelbar::Usage::x11InsteadText(*translator));
            sayWherePrivateFilesAreKept(paths, *translator, outputs.err);
            return runOnX11(argc, argv);
        case keelbar::DisplayStart::asPlanned:
            break;
    }
    sayWherePrivateFilesAreKept(paths, *translator, outputs.err);
    return keelbar::runMenuBarMode(argc, argv);
}
