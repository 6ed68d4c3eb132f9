#pragma once
// A scripted system and desktop for the self-installation that write every call, in order,
// into one log. Queued work waits until the test runs it.

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "install/MoverDesktop.h"
#include "install/MoverPlatform.h"
#include "install/MoverSystem.h"
#include "model/Translator.h"

namespace keelbar {

class FakeMoverPlatform : public MoverSystem, public MoverDesktop, public Clock, public EventLoop {
  public:
    // Scripted answers.
    std::string executable = "/Users/a/Downloads/Keelbar.app/Contents/MacOS/keelbar";
    std::string home = "/Users/a";
    std::vector<std::string> arguments{"keelbar"};
    std::set<std::string> existing;
    std::set<std::string> writable{"/Applications", "/Users/a/Downloads"};
    std::map<std::string, std::string> failures;  // "trash", "move", "copy" -> description
    std::map<std::string, MountedVolume> volumes;
    TranslocationAnswers translocationAnswers;
    // One list per call; the last one repeats.
    std::deque<std::vector<int>> instances{{}};
    std::deque<int> toolStatuses{0};
    ScriptOutcome script{ScriptOutcome::Kind::succeeded, std::nullopt};
    std::deque<int> choices{0};
    std::optional<std::string> openFailure;
    Untranslated translator;

    std::vector<std::string> log;
    std::vector<MoverAlert> alerts;
    std::vector<std::function<void()>> mainQueue;
    std::vector<std::function<void()>> background;

    MoverPlatform platform() { return {*this, *this, *this, *this, translator}; }
    // Runs the queued work, and whatever it queues, until none is left.
    void drain(std::vector<std::function<void()>>& queue);
    std::size_t count(const std::string& entry) const;

    std::string executablePath() override;
    std::string homeDirectory() override;
    std::vector<std::string> processArguments() override;
    bool fileExists(const std::string& path) override;
    bool isWritable(const std::string& path) override;
    std::optional<std::string> moveToTrash(const std::string& path) override;
    std::optional<std::string> moveItem(const std::string& from, const std::string& to) override;
    std::optional<std::string> copyItem(const std::string& from, const std::string& to) override;
    std::optional<MountedVolume> volume(const std::string& path) override;
    TranslocationAnswers translocation(const std::string& library,
                                       const std::string& bundlePath) override;
    std::vector<int> otherInstances() override;
    void askToQuit(int processID) override;
    // The clock: sleeping is logged as "pause SECONDS" and takes no time.
    TimePoint now() override { return {}; }
    double uptime() override { return 0; }
    void sleep(Seconds duration) override;
    int runTool(const std::string& path, const std::vector<std::string>& arguments) override;
    ScriptOutcome runPrivilegedScript(const std::string& source) override;

    int runModal(const MoverAlert& alert) override;
    void activate() override;
    void terminate() override;
    void openApplication(const std::string& bundlePath, const std::vector<std::string>& arguments,
                         std::function<void(std::optional<std::string>)> completion) override;
    // The main loop: posted work waits in `mainQueue`; nothing here waits on a delay.
    void post(std::function<void()> work) override;
    TimerID after(Seconds delay, std::function<void()> work) override;
    void cancel(TimerID timer) override;
    void inBackground(std::function<void()> work) override;

  private:
    template <typename T>
    static T next(std::deque<T>& answers);
    std::optional<std::string> itemOperation(const std::string& kind, const std::string& entry);
};

}  // namespace keelbar
