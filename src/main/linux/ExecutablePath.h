#pragma once
// The absolute path of the running executable, from /proc/self/exe; empty when unknown.

#include <string>

namespace keelbar {

std::string executablePath();

}  // namespace keelbar
