#pragma once
// Whether this host has the toolkit's plugin for a platform, looked for where the toolkit
// looks: the environment's folders, Qt's own plugin folder and the executable's.

#include <string>
#include <vector>

namespace keelbar {

// True when a plugin for any of `platforms` is a file in one of those folders.
bool platformPluginInstalled(const std::vector<std::string>& platforms,
                             const std::string& executableFolder);

}  // namespace keelbar
