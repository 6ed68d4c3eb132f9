#include "main/HostServices.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "install/linux/MoverLinuxSystem.h"
#include "main/NetworkManagerModuleLoader.h"
#include "main/ProgramIdentity.h"
#include "main/linux/CurrentHostPaths.h"
#include "main/linux/GettextTranslator.h"
#include "menubar/linux/AutostartProgram.h"
#include "menubar/linux/ProgramLocator.h"
#include "menubar/linux/XdgAutostartLoginItem.h"
#include "model/MessageLanguage.h"
#include "model/ToolBackend.h"
#include "model/posix/ProcessToolRunner.h"
#include "model/posix/ToolConnectionStarter.h"

namespace keelbar {

namespace {

// What a run has when the environment asked for a back end this build cannot give: every
// read names the problem, every switch is refused with it.
class MisconfiguredBackend : public VPNBackend {
  public:
    explicit MisconfiguredBackend(std::string problem) : problem_(std::move(problem)) {}
    void readInto(VPNReading& reading) override { reading = {{}, problem_}; }
    SwitchOutcome start(const std::string&) override { return SwitchOutcome::refused(problem_); }
    SwitchOutcome stop(const std::string&) override { return SwitchOutcome::refused(problem_); }
    void waitForChange(Seconds) override {}
    void setChangeHandler(std::function<void()>) override {}

  private:
    std::string problem_;
};

// The catalogues are installed beside the executable, share/locale in the build tree too.
std::filesystem::path localeFolder(const std::filesystem::path& executable) {
    return (executable.parent_path() / KEELBAR_LOCALE_FROM_BINDIR).lexically_normal();
}

// The demo stand-in is built and installed beside the executable.
std::string standinPath(const std::filesystem::path& executable) {
    return (executable.parent_path() / KEELBAR_STANDIN_FROM_BINDIR).lexically_normal().string();
}

// The NetworkManager module is built and installed beside the executable.
std::string networkManagerModulePath(const std::filesystem::path& executable) {
    return (executable.parent_path() / KEELBAR_NM_MODULE_FROM_BINDIR).lexically_normal().string();
}

// How the login item starts this program: by name where it is installed, else by the path it
// was started by; a run from the build tree is a development build.
AutostartProgram autostartProgramFor(const std::filesystem::path& executable) {
    const std::string name(ProgramIdentity::executableName);
    return autostartProgram(
        locateRunningProgram(executable.string(), name),
        {name, KEELBAR_INSTALLED_BINDIR,
         buildTreeBinDir(executable.string(), KEELBAR_BUILD_TREE_MARKER_FROM_BINDIR)});
}

}  // namespace

std::unique_ptr<Translator> makeHostTranslator(const std::filesystem::path& executable,
                                               LocaleSetting setting) {
    return std::make_unique<GettextTranslator>(localeFolder(executable), setting);
}

std::optional<std::string> hostMessageLanguage(const std::filesystem::path& executable) {
    // glibc's gettext reads the locale in effect, which is C where the variables name a locale
    // that is not installed: the texts are English then, whatever LANGUAGE asks for.
    const char* inEffect = std::setlocale(LC_MESSAGES, nullptr);
    if (inEffect == nullptr || std::string_view(inEffect) == "C") return std::nullopt;
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string_view(value == nullptr ? "" : value);
    };
    const std::filesystem::path folder = localeFolder(executable);
    const std::string catalogue = std::string(GettextTranslator::domain) + ".mo";
    return messageLanguage(
        {variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"), variable("LANG")},
        [&folder, &catalogue](std::string_view language) {
            std::error_code ignored;
            return std::filesystem::is_regular_file(folder / language / "LC_MESSAGES" / catalogue,
                                                    ignored);
        });
}

HostServices::HostServices(Mode mode, DebugLog& log, std::optional<SecretAsking> asking)
    : paths_(currentHostPaths()),
      // The tray's main set the locale at its start; a command's first message sets it.
      translator_(makeHostTranslator(paths_.executable, mode == Mode::commandLine
                                                            ? LocaleSetting::setAtFirstText
                                                            : LocaleSetting::setByProgram)),
      choice_(chooseBackend(KEELBAR_SCUTIL, KEELBAR_DEFAULT_BACKEND,
                            KEELBAR_WITH_NETWORKMANAGER != 0, std::getenv("KEELBAR_BACKEND"),
                            std::getenv("KEELBAR_SCUTIL"), *translator_)),
      lock_(paths_.switchLock(), *translator_, clock_) {
    makePrivateFolderParent(paths_);
    if (mode == Mode::menuBar) {
        loginItem_ = std::make_unique<XdgAutostartLoginItem>(
            paths_.autostartEntry(), autostartProgramFor(paths_.executable),
            std::string(ProgramIdentity::applicationId()), *translator_);
        moverSystem_ = std::make_unique<MoverLinuxSystem>(paths_.executable, paths_.home,
                                                          paths_.trash(), *translator_);
    }
    if (choice_.error) {
        backend_ = std::make_unique<MisconfiguredBackend>(*choice_.error);
        return;
    }
    switch (choice_.kind) {
        case BackendChoice::Kind::networkManager: {
            // A command waits for NetworkManager's first answer so that its listing is right
            // at once; the tray shows "not answered yet" rather than wait on its main thread.
            const bool commandLine = mode == Mode::commandLine;
            // The worker words texts on a thread of its own, where setting the locale at the
            // first of them would race with other threads' use of it; the tray's main set it
            // before any thread started.
            if (commandLine) useUserLocale();
            NetworkManagerModuleArguments arguments{commandLine ? Seconds(2.5) : Seconds(0),
                                                    commandLine,
                                                    paths_.connectTimes(),
                                                    nullptr,
                                                    {},
                                                    {},
                                                    *translator_,
                                                    log};
            if (asking) {
                arguments.prompt = &asking->prompt;
                arguments.post = std::move(asking->post);
                arguments.agentIdentifier = std::string(ProgramIdentity::applicationId());
            }
            auto loaded = loadNetworkManagerBackend(networkManagerModulePath(paths_.executable),
                                                    arguments, *translator_);
            if (auto* problem = std::get_if<std::string>(&loaded)) {
                backend_ = std::make_unique<MisconfiguredBackend>(std::move(*problem));
            } else {
                backend_ = std::move(std::get<std::unique_ptr<VPNBackend>>(loaded));
            }
            break;
        }
        case BackendChoice::Kind::demo:
            choice_.toolPath = standinPath(paths_.executable);
            [[fallthrough]];
        case BackendChoice::Kind::tool:
            tool_ = std::make_unique<ProcessToolRunner>(choice_.toolPath, *translator_);
            starter_ = std::make_unique<ToolConnectionStarter>(choice_.toolPath);
            backend_ = std::make_unique<ToolBackend>(*tool_, *starter_, clock_, *translator_);
            break;
    }
}

HostServices::~HostServices() = default;

}  // namespace keelbar
