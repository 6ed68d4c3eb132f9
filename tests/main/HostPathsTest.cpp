// Where the user's folders and Keelbar's files are, by the XDG base-directory rules: set and
// absolute values win, relative or empty ones fall back to the home folder; without an
// absolute home folder nothing else is known. The switch lock and the single instance's files
// are in the runtime folder while it is the user's alone, else in the state folder.

#include "main/HostPaths.h"

#include <gtest/gtest.h>

#include <string>

namespace keelbar {
namespace {

namespace fs = std::filesystem;

struct FolderCase {
    const char* name;
    const char* variable;
    const char* home;
    // Keelbar's file in the folder the variable names.
    const char* connectTimes;
    const char* autostartEntry;
    // When the variable is the runtime folder: the switch lock's file, and the folder of the
    // single instance's socket and lock.
    const char* switchLock;
    const char* instanceFolder;
};

class XdgFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(XdgFolders, FollowTheBaseDirectoryRules) {
    const FolderCase& c = GetParam();
    HostEnvironment state{c.home};
    state.xdgStateHome = c.variable;
    EXPECT_EQ(resolveHostPaths(state, {}).connectTimes(), fs::path(c.connectTimes));

    HostEnvironment config{c.home};
    config.xdgConfigHome = c.variable;
    EXPECT_EQ(resolveHostPaths(config, {}).autostartEntry(), fs::path(c.autostartEntry));

    HostEnvironment runtime{c.home};
    runtime.xdgRuntimeDir = c.variable;
    runtime.runtimeDirFacts = {FolderFacts::Kind::folder, 1000, 0700};
    runtime.user = 1000;
    const HostPaths inRuntime = resolveHostPaths(runtime, {});
    EXPECT_EQ(inRuntime.switchLock(), fs::path(c.switchLock));
    const fs::path folder(c.instanceFolder);
    EXPECT_EQ(inRuntime.instanceSocket(), folder.empty() ? fs::path() : folder / "instance.socket");
    EXPECT_EQ(inRuntime.instanceLock(), folder.empty() ? fs::path() : folder / "instance.lock");
}

INSTANTIATE_TEST_SUITE_P(
    HostPaths, XdgFolders,
    ::testing::Values(
        FolderCase{"Absolute", "/x/dir", "/home/u", "/x/dir/keelbar/connect-times",
                   "/x/dir/autostart/keelbar.desktop", "/x/dir/keelbar/switch.lock",
                   "/x/dir/keelbar"},
        FolderCase{"AbsoluteWithoutHome", "/x/dir", nullptr, "/x/dir/keelbar/connect-times",
                   "/x/dir/autostart/keelbar.desktop", "/x/dir/keelbar/switch.lock",
                   "/x/dir/keelbar"},
        FolderCase{"TrailingSlashes", "/x/dir//", "/home/u/", "/x/dir/keelbar/connect-times",
                   "/x/dir/autostart/keelbar.desktop", "/x/dir/keelbar/switch.lock",
                   "/x/dir/keelbar"},
        FolderCase{"Relative", "x/dir", "/home/u", "/home/u/.local/state/keelbar/connect-times",
                   "/home/u/.config/autostart/keelbar.desktop",
                   "/home/u/.local/state/keelbar/switch.lock", "/home/u/.local/state/keelbar"},
        FolderCase{"Empty", "", "/home/u", "/home/u/.local/state/keelbar/connect-times",
                   "/home/u/.config/autostart/keelbar.desktop",
                   "/home/u/.local/state/keelbar/switch.lock", "/home/u/.local/state/keelbar"},
        FolderCase{"Unset", nullptr, "/home/u", "/home/u/.local/state/keelbar/connect-times",
                   "/home/u/.config/autostart/keelbar.desktop",
                   "/home/u/.local/state/keelbar/switch.lock", "/home/u/.local/state/keelbar"},
        FolderCase{"RelativeWithoutHome", "x/dir", nullptr, "", "", "", ""},
        FolderCase{"NeitherSet", nullptr, nullptr, "", "", "", ""},
        FolderCase{"HomeRelative", nullptr, "home/u", "", "", "", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// The slash at the end of the home folder has to be dropped: as paths, "/home/u/" and "/home/u"
// compare unequal.
TEST(HostPaths, KnowTheHomeDataAndTrashFolders) {
    HostEnvironment environment{"/home/u/"};
    const HostPaths paths = resolveHostPaths(environment, "/opt/keelbar/bin/keelbar");
    EXPECT_EQ(paths.home, fs::path("/home/u"));
    EXPECT_EQ(paths.trash(), fs::path("/home/u/.local/share/Trash"));
    EXPECT_EQ(paths.executable, fs::path("/opt/keelbar/bin/keelbar"));

    // The variable replaces the whole .local/share part, so the trash is directly inside /data
    // although the home folder is still set.
    environment.xdgDataHome = "/data";
    EXPECT_EQ(resolveHostPaths(environment, {}).trash(), fs::path("/data/Trash"));
}

// The icon folder is derived from the executable's path, so when that is unknown the icon folder
// is unknown as well.
TEST(HostPaths, ARelativeExecutablePathIsUnknown) {
    EXPECT_EQ(resolveHostPaths({}, "bin/keelbar").executable, fs::path());
    EXPECT_EQ(resolveHostPaths({}, "bin/keelbar").iconThemes(), fs::path());
}

// The executable's name and its folder are taken off before share/icons is added: /usr/bin/keelbar
// leads to /usr and so to /usr/share/icons. No home folder is needed for this.
TEST(HostPaths, TheIconThemesAreInstalledBesideTheBinFolder) {
    EXPECT_EQ(resolveHostPaths({}, "/usr/bin/keelbar").iconThemes(), fs::path("/usr/share/icons"));
    EXPECT_EQ(resolveHostPaths({}, "/home/u/src/build/bin/keelbar").iconThemes(),
              fs::path("/home/u/src/build/share/icons"));
}

}  // namespace
}  // namespace keelbar
