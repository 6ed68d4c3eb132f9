/*
 * Runs the tool through Subprocess and passes on its exit status, with the output only when no
 * failure was reported.
 */
#include "model/posix/ProcessToolRunner.h"

namespace keelbar {

ToolRun ProcessToolRunner::run(const std::vector<std::string>& arguments) {
    Subprocess::Result result = Subprocess::run(path_, arguments, true, translator_, limits_);
    ToolRun run;
    run.exitStatus = result.exitStatus;
    run.failure = std::move(result.failure);
    if (!run.failure) run.output = std::move(result.output);
    return run;
}

}  // namespace keelbar
