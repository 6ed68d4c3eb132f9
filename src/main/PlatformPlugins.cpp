/*
 * Builds the candidate paths for platform plugins as plain strings: it gathers folders in search
 * order, then pairs them with the plugin files, without checking whether a path exists.
 */
#include "main/PlatformPlugins.h"

namespace keelbar {

std::string platformPluginFile(std::string_view platform) {
    if (platform == "wayland") return "libqwayland-generic.so";
    return "libq" + std::string(platform) + ".so";
}

std::vector<std::string> platformPluginPaths(const std::vector<std::string>& platforms,
                                             const PluginSearch& search) {
    std::vector<std::string> folders;
    if (search.platformPluginPath && *search.platformPluginPath) {
        folders.emplace_back(search.platformPluginPath);
    }
    std::string_view list = search.qtPluginPath ? search.qtPluginPath : "";
    while (!list.empty()) {
        const auto colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        // Without a colon the rest is the last entry, and emptying the list ends the loop.
        // "/a::/b" gives /a/platforms and /b/platforms; the empty entry is skipped.
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
        if (!entry.empty()) folders.push_back(std::string(entry) + "/platforms");
    }
    for (const std::string& folder : {search.qtPluginFolder, search.executableFolder}) {
        if (!folder.empty()) folders.push_back(folder + "/platforms");
    }
    std::vector<std::string> paths;
    // Folders form the outer loop, so an earlier folder comes first for all platforms.
    for (const std::string& folder : folders) {
        for (const std::string& platform : platforms) {
            paths.push_back(folder + "/" + platformPluginFile(platform));
        }
    }
    return paths;
}

}  // namespace keelbar
