#pragma once
// The one way the program runs the network-configuration tool: synchronously, returning its
// standard output as valid UTF-8 (invalid sequences become U+FFFD).

#include <string>
#include <vector>

#include "model/ToolRunner.h"

namespace keelbar::SCUtil {

// The run with its output and complaint made valid UTF-8; a failed run keeps its reason and
// no output. The output is read into the memory of `buffer` where the runner can.
ToolRun run(ToolRunner& tool, const std::vector<std::string>& arguments, std::string buffer = {});

// Replaces every ill-formed UTF-8 sequence of `bytes` by U+FFFD, one replacement per maximal
// ill-formed subpart. Text that is already valid is only read, never copied.
void makeValidUTF8(std::string& bytes);

}  // namespace keelbar::SCUtil
