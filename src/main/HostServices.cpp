#include "main/HostServices.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "install/linux/MoverLinuxSystem.h"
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
#if KEELBAR_WITH_NETWORKMANAGER
#include "model/linux/NetworkManagerBackend.h"
#endif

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

// How the login item starts this program: by name where it is installed, else by the path it
// was started by; a run from the build tree is a development build.
AutostartProgram autostartProgramFor(const std::filesystem::path& executable) {
    std::error_code ignored;
    const std::string buildBinDir =
        std::filesystem::weakly_canonical(KEELBAR_BUILD_BINDIR, ignored).string();
    const std::string name(ProgramIdentity::executableName);
    return autostartProgram(locateRunningProgram(executable.string(), name),
                            {name, KEELBAR_INSTALLED_BINDIR, buildBinDir});
}

}  // namespace

std::unique_ptr<Translator> makeHostTranslator(const std::filesystem::path& executable) {
    return std::make_unique<GettextTranslator>(localeFolder(executable));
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

HostServices::HostServices(Mode mode, DebugLog& log,
                           [[maybe_unused]] std::optional<SecretAsking> asking)
    : paths_(currentHostPaths()),
      translator_(makeHostTranslator(paths_.executable)),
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
#if KEELBAR_WITH_NETWORKMANAGER
            // A command waits for NetworkManager's first answer so that its listing is right
            // at once; the tray shows "not answered yet" rather than wait on its main thread.
            const bool commandLine = mode == Mode::commandLine;
            auto options = NetworkManagerBackend::defaults(commandLine ? Seconds(2.5) : Seconds(0),
                                                           paths_.connectTimes());
            options.synchronous = commandLine;
            if (asking) {
                options.prompt = &asking->prompt;
                options.post = std::move(asking->post);
                options.agentIdentifier = std::string(ProgramIdentity::applicationId());
            }
            backend_ =
                std::make_unique<NetworkManagerBackend>(std::move(options), *translator_, log);
#endif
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
