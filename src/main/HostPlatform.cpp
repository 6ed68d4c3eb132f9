#include "main/HostPlatform.h"

#include <cstdlib>
#include <filesystem>

#include "main/linux/ExecutablePath.h"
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
    VPNReading read() override { return {{}, problem_}; }
    VPNDetails details(const std::string&) override { return {}; }
    SwitchOutcome start(const std::string&) override { return SwitchOutcome::refused(problem_); }
    SwitchOutcome stop(const std::string&) override { return SwitchOutcome::refused(problem_); }
    bool reportsChanges() const override { return false; }
    void waitForChange(Seconds) override {}
    void setChangeHandler(std::function<void()>) override {}

  private:
    std::string problem_;
};

// The demo stand-in is built and installed beside the executable.
std::string standinPath() {
    const std::filesystem::path executable = executablePath();
    return (executable.parent_path() / KEELBAR_STANDIN_FROM_BINDIR).lexically_normal().string();
}

}  // namespace

HostPlatform::HostPlatform(Mode mode)
    : choice_(chooseBackend(KEELBAR_SCUTIL, KEELBAR_DEFAULT_BACKEND,
                            KEELBAR_WITH_NETWORKMANAGER != 0, std::getenv("KEELBAR_BACKEND"),
                            std::getenv("KEELBAR_SCUTIL"))),
      lock_(FlockSwitchLock::defaultPath(std::getenv("XDG_RUNTIME_DIR"), std::getenv("HOME"))) {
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
            auto options = NetworkManagerBackend::defaults(commandLine ? Seconds(2.5) : Seconds(0));
            options.synchronous = commandLine;
            backend_ = std::make_unique<NetworkManagerBackend>(std::move(options));
#else
            (void)mode;
#endif
            break;
        }
        case BackendChoice::Kind::demo:
            choice_.toolPath = standinPath();
            [[fallthrough]];
        case BackendChoice::Kind::tool:
            tool_ = std::make_unique<ProcessToolRunner>(choice_.toolPath);
            starter_ = std::make_unique<ToolConnectionStarter>(choice_.toolPath);
            backend_ = std::make_unique<ToolBackend>(*tool_, *starter_, clock_);
            break;
    }
}

HostPlatform::~HostPlatform() = default;

}  // namespace keelbar
