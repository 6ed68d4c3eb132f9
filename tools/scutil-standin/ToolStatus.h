#pragma once
// A configuration's status as the network-configuration tool reports it: the word of the list
// and the first status line, and the number of the Extended Status block.

#include <string_view>

namespace keelbar::standin {

enum class ToolStatus { connected, connecting, disconnecting, disconnected, invalid };

// "Connected", "Connecting", "Disconnecting", "Disconnected" or "Invalid".
std::string_view statusWord(ToolStatus status);
// 0 disconnected, 1 connecting, 2 connected, 3 disconnecting, -1 invalid.
int statusCode(ToolStatus status);

}  // namespace keelbar::standin
