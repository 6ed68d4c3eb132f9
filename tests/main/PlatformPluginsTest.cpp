/*
 * Checks how platform names become plugin file names, and how these join the folders to search
 * into an ordered list of candidate paths. The last test starts one step earlier, from a display
 * environment, and feeds the Wayland platforms of its plan into the same search.
 */
#include "main/PlatformPlugins.h"

#include <gtest/gtest.h>

#include "main/DisplayPlan.h"

namespace keelbar {
namespace {

TEST(PlatformPlugins, NameThePluginFilesOfQt) {
    EXPECT_EQ(platformPluginFile("wayland"), "libqwayland-generic.so");
    EXPECT_EQ(platformPluginFile("wayland-egl"), "libqwayland-egl.so");
    EXPECT_EQ(platformPluginFile("xcb"), "libqxcb.so");
}

TEST(PlatformPlugins, AreLookedForWhereTheToolkitLooksInItsOrder) {
    // The first text is split at colons and its empty entry dropped; "/b/" is used as written,
    // hence the double slash. The second folder comes first in the result and is the only one
    // searched without "platforms".
    EXPECT_EQ(
        platformPluginPaths({"wayland"}, {"/a::/b/", "/direct", "/usr/qt", "/opt/k/bin"}),
        (std::vector<std::string>{
            "/direct/libqwayland-generic.so", "/a/platforms/libqwayland-generic.so",
            "/b//platforms/libqwayland-generic.so", "/usr/qt/platforms/libqwayland-generic.so",
            "/opt/k/bin/platforms/libqwayland-generic.so"}));
    // A null or empty folder adds no path, rather than one that begins at the root.
    EXPECT_EQ(platformPluginPaths({"wayland"}, {nullptr, "", "/usr/qt", ""}),
              (std::vector<std::string>{"/usr/qt/platforms/libqwayland-generic.so"}));
}

TEST(PlatformPlugins, OfTheWaylandPlatformsAPlanNames) {
    // Only the direct folder is set, so each platform yields exactly one path and the lists show
    // the platforms' order.
    const auto files = [](DisplayEnvironment environment) {
        return platformPluginPaths(displayPlan(environment).waylandPlatforms,
                                   {nullptr, "/p", "", ""});
    };
    EXPECT_EQ(files({nullptr, nullptr, "wl"}),
              (std::vector<std::string>{"/p/libqwayland-generic.so"}));
    // The entry for xcb is passed over, and what follows the colon in "wayland:option" does not
    // reach the file name.
    EXPECT_EQ(files({"wayland-egl;xcb;wayland:option", ":0", "wl"}),
              (std::vector<std::string>{"/p/libqwayland-egl.so", "/p/libqwayland-generic.so"}));
    EXPECT_EQ(files({"xcb", ":0", "wl"}), (std::vector<std::string>{}));
    EXPECT_EQ(files({nullptr, ":0"}), (std::vector<std::string>{}));
}

}  // namespace
}  // namespace keelbar
