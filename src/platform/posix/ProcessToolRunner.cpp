/*
 * Hands back whatever the tool printed, even after a failing exit status.
 */
#include "ProcessToolRunner.h"

#include "Subprocess.h"

namespace keelbar {

std::string ProcessToolRunner::run(const std::vector<std::string>& arguments) {
    return Subprocess::run(path_, arguments, true).output;
}

}  // namespace keelbar
