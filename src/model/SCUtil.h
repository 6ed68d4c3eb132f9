#pragma once
// The one way the program runs the network-configuration tool: synchronously, returning its
// standard output as valid UTF-8 (invalid sequences become U+FFFD).

#include <string>
#include <string_view>
#include <vector>

#include "model/ToolRunner.h"

namespace keelbar::SCUtil {

// The run with its output made valid UTF-8; a failed run keeps its reason and no output.
ToolRun run(ToolRunner& tool, const std::vector<std::string>& arguments);

// `bytes` with every ill-formed UTF-8 sequence replaced by U+FFFD, one replacement per
// maximal ill-formed subpart.
std::string validUTF8(std::string_view bytes);

}  // namespace keelbar::SCUtil
