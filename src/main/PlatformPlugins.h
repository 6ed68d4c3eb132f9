#pragma once
// Where the toolkit looks for the plugin that serves a platform (Qt's "platforms" plugins):
// the folder QT_QPA_PLATFORM_PLUGIN_PATH names, the "platforms" folder in each entry of
// QT_PLUGIN_PATH, in Qt's own plugin folder and beside the executable, in that order.

#include <string>
#include <string_view>
#include <vector>

namespace keelbar {

// The places to look, each value null or empty when unset.
struct PluginSearch {
    // QT_PLUGIN_PATH: folders separated by colons.
    const char* qtPluginPath = nullptr;
    // QT_QPA_PLATFORM_PLUGIN_PATH: a folder of platform plugins itself.
    const char* platformPluginPath = nullptr;
    // The plugin folder of the Qt the program was built with.
    std::string qtPluginFolder;
    // The folder the program runs from.
    std::string executableFolder;
};

// The file of the plugin for `platform`: "libqwayland-generic.so" for "wayland", else
// "libq" and the platform's name ("libqwayland-egl.so", "libqxcb.so").
std::string platformPluginFile(std::string_view platform);

// Every path where a plugin for one of `platforms` may be, in the order the toolkit looks.
std::vector<std::string> platformPluginPaths(const std::vector<std::string>& platforms,
                                             const PluginSearch& search);

}  // namespace keelbar
