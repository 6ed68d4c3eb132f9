#pragma once
// The two seams the tool back end works through: running the network-configuration tool, and
// starting a connection.

#include <optional>
#include <string>
#include <vector>

namespace keelbar {

// Runs the network-configuration tool with the given arguments and returns what it printed
// on standard output, or why the run gave nothing usable.
struct ToolRun {
    // Raw bytes of standard output; empty when the run failed.
    std::string output;
    // The exit code, or -1 when the tool did not exit normally.
    int exitStatus = -1;
    // Why the run failed, in one line: the tool could not be started, ran past its deadline,
    // printed more than can be read, or was killed. None when it ran to its end.
    std::optional<std::string> failure;
    // Set when the tool ran to its end but with an exit status other than 0: that status and
    // the last line of its standard error, in one line naming the tool. Whether the output is
    // usable all the same is for whoever reads it to say.
    std::optional<std::string> complaint;
};

class ToolRunner {
  public:
    virtual ~ToolRunner() = default;
    virtual ToolRun run(const std::vector<std::string>& arguments) = 0;
    // The same, reading the output into the memory of `buffer` where the runner can: what runs
    // the same command again and again hands in the last run's output, so that its memory is
    // reused. A runner that reads no output of its own makes a new one.
    virtual ToolRun runReusing(const std::vector<std::string>& arguments, std::string buffer) {
        static_cast<void>(buffer);
        return run(arguments);
    }
};

// Asks the system to start the connection with the given service identifier. Returns at
// once: true when the start was accepted, false when it was refused.
class ConnectionStarter {
  public:
    virtual ~ConnectionStarter() = default;
    virtual bool start(const std::string& serviceID) = 0;
};

}  // namespace keelbar
