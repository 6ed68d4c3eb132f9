/*
 * Checks, with a scratch folder in the place of the executable's own, that a platform plugin
 * counts as installed only when a file by its name lies in the platforms folder there.
 */
#include "main/linux/PlatformPluginCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

// A platform no Qt has, so that only the folder the test makes can hold its plugin.
const std::vector<std::string> madeUp{"wayland-keelbar-test"};

TEST(PlatformPluginCheck, FindsAPluginFileBesideTheExecutable) {
    TemporaryFolder scratch;
    ASSERT_EQ(mkdir((scratch.path() + "/platforms").c_str(), 0755), 0);
    EXPECT_FALSE(platformPluginInstalled(madeUp, scratch.path()));
    // The platform's name stands between libq and .so. The content does not matter, and the
    // temporary stream closes the file before the next check.
    std::ofstream(scratch.path() + "/platforms/libqwayland-keelbar-test.so") << "plugin";
    EXPECT_TRUE(platformPluginInstalled(madeUp, scratch.path()));
    // With no platform asked for, the plugin just found does not count.
    EXPECT_FALSE(platformPluginInstalled({}, scratch.path()));
}

TEST(PlatformPluginCheck, AFolderByThePluginsNameIsNoPlugin) {
    TemporaryFolder scratch;
    ASSERT_EQ(mkdir((scratch.path() + "/platforms").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((scratch.path() + "/platforms/libqwayland-keelbar-test.so").c_str(), 0755), 0);
    EXPECT_FALSE(platformPluginInstalled(madeUp, scratch.path()));
}

}  // namespace
}  // namespace keelbar
