#include "model/posix/ProcessToolRunner.h"

namespace keelbar {

ToolRun ProcessToolRunner::run(const std::vector<std::string>& arguments) {
    return runReusing(arguments, {});
}

ToolRun ProcessToolRunner::runReusing(const std::vector<std::string>& arguments,
                                      std::string buffer) {
    Subprocess::Result result =
        Subprocess::run(path_, arguments, true, translator_, limits_, std::move(buffer));
    ToolRun run;
    run.exitStatus = result.exitStatus;
    run.failure = std::move(result.failure);
    if (run.failure) return run;
    run.output = std::move(result.output);
    if (run.exitStatus != 0) {
        const std::string status = std::to_string(run.exitStatus);
        run.complaint =
            result.lastErrorLine.empty()
                ? translator_.translate(
                      // TRANSLATORS: %1 is the tool's path, %2 its exit status.
                      "%1 exited with status %2", {path_, status})
                : translator_.translate(
                      // TRANSLATORS: %1 is the tool's path, %2 its exit status, %3
                      // the last line it wrote on standard error.
                      "%1 exited with status %2: %3", {path_, status, result.lastErrorLine});
    }
    return run;
}

}  // namespace keelbar
