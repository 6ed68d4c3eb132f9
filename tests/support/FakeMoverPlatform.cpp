/*
 * Turns the installer's system and desktop calls into text entries in one log, so a test can check
 * both what was done and in which order. Answers come from scripted fields: some stay fixed, while
 * those read through next() advance with each call. File operations change nothing on disk or in
 * the scripted sets. Posted and background work goes into two separate queues and runs when the
 * test drains them, whereas the completion of openApplication runs at once.
 */
#include "tests/support/FakeMoverPlatform.h"

#include <algorithm>
#include <sstream>

namespace keelbar {

namespace {

// Puts a space before each word, so the result can follow a path directly: {"a", "b"} gives " a
// b", and no words give an empty string.
std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const auto& word : words) text += " " + word;
    return text;
}

}  // namespace

// Takes the front answer but keeps the last one in place: {1, 0} yields 1, 0, 0 and so on. The
// list must not be empty, as front() on an empty deque is undefined.
template <typename T>
T FakeMoverPlatform::next(std::deque<T>& answers) {
    T answer = answers.front();
    if (answers.size() > 1) answers.pop_front();
    return answer;
}

// Each piece of work is moved out and erased before it runs, because it may append to this same
// queue. That can reallocate the vector, which would destroy a function still running inside it.
// Work queued meanwhile runs last, in the same drain.
void FakeMoverPlatform::drain(std::vector<std::function<void()>>& queue) {
    while (!queue.empty()) {
        auto work = std::move(queue.front());
        queue.erase(queue.begin());
        work();
    }
}

// Counts whole entries that match exactly, so "quit 12" does not match "quit 1".
std::size_t FakeMoverPlatform::count(const std::string& entry) const {
    return static_cast<std::size_t>(std::count(log.begin(), log.end(), entry));
}

// The entry is logged even when the operation fails. A failure is looked up by kind, not by path,
// so one under "copy" applies to every copy until the test removes it.
std::optional<std::string> FakeMoverPlatform::itemOperation(const std::string& kind,
                                                            const std::string& entry) {
    log.push_back(entry);
    const auto failure = failures.find(kind);
    if (failure == failures.end()) return std::nullopt;
    return failure->second;
}

// This and the next two lookups leave no log entry, so they do not disturb a test that compares
// the log.
std::string FakeMoverPlatform::executablePath() {
    return executable;
}
std::string FakeMoverPlatform::homeDirectory() {
    return home;
}
std::vector<std::string> FakeMoverPlatform::processArguments() {
    return arguments;
}

// Answers from the scripted set, which moves and copies do not update: after a copy to a path, the
// path exists here only if the test listed it.
bool FakeMoverPlatform::fileExists(const std::string& path) {
    log.push_back("exists " + path);
    return existing.contains(path);
}

bool FakeMoverPlatform::isWritable(const std::string& path) {
    log.push_back("writable " + path);
    return writable.contains(path);
}

std::optional<std::string> FakeMoverPlatform::moveToTrash(const std::string& path) {
    return itemOperation("trash", "trash " + path);
}

std::optional<std::string> FakeMoverPlatform::moveItem(const std::string& from,
                                                       const std::string& to) {
    return itemOperation("move", "move " + from + " -> " + to);
}

std::optional<std::string> FakeMoverPlatform::copyItem(const std::string& from,
                                                       const std::string& to) {
    return itemOperation("copy", "copy " + from + " -> " + to);
}

std::optional<MountedVolume> FakeMoverPlatform::volume(const std::string& path) {
    log.push_back("volume " + path);
    const auto found = volumes.find(path);
    if (found == volumes.end()) return std::nullopt;
    return found->second;
}

TranslocationAnswers FakeMoverPlatform::translocation(const std::string& library,
                                                      const std::string& bundlePath) {
    log.push_back("translocation " + library + " " + bundlePath);
    return translocationAnswers;
}

std::vector<int> FakeMoverPlatform::otherInstances() {
    log.push_back("instances");
    return next(instances);
}

void FakeMoverPlatform::askToQuit(int processID) {
    log.push_back("quit " + std::to_string(processID));
}

// For a fractional count the stream writes the short form, 0.5, where std::to_string would write
// 0.500000. Expected log entries depend on this.
void FakeMoverPlatform::sleep(Seconds duration) {
    std::ostringstream entry;
    entry << "pause " << duration.count();
    log.push_back(entry.str());
}

int FakeMoverPlatform::runTool(const std::string& path, const std::vector<std::string>& words) {
    log.push_back("run " + path + joined(words));
    return next(toolStatuses);
}

ScriptOutcome FakeMoverPlatform::runPrivilegedScript(const std::string& source) {
    log.push_back("script " + source);
    return script;
}

int FakeMoverPlatform::runModal(const MoverAlert& alert) {
    log.push_back("alert " + alert.message);
    alerts.push_back(alert);
    return next(choices);
}

void FakeMoverPlatform::activate() {
    log.push_back("activate");
}
void FakeMoverPlatform::terminate() {
    log.push_back("terminate");
}

// The completion runs before this call returns, with no trip through either queue. It must hold a
// function, since calling an empty one throws.
void FakeMoverPlatform::openApplication(
    const std::string& bundlePath, const std::vector<std::string>& words,
    std::function<void(std::optional<std::string>)> completion) {
    log.push_back("open " + bundlePath + joined(words));
    completion(openFailure);
}

void FakeMoverPlatform::post(std::function<void()> work) {
    log.push_back("main queue");
    mainQueue.push_back(std::move(work));
}

// The work is dropped, not queued, so draining a queue does not run it. Each timer gets the same
// ID, 0.
EventLoop::TimerID FakeMoverPlatform::after(Seconds delay, std::function<void()>) {
    log.push_back("after " + std::to_string(delay.count()));
    return 0;
}

void FakeMoverPlatform::cancel(TimerID) {
    log.push_back("cancel");
}

// Kept apart from mainQueue so that a test decides the interleaving. Background work that posts
// its result needs this queue drained first and mainQueue afterwards.
void FakeMoverPlatform::inBackground(std::function<void()> work) {
    log.push_back("background");
    background.push_back(std::move(work));
}

}  // namespace keelbar
