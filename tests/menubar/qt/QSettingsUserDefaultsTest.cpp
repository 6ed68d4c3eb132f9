/*
 * Checks that booleans come back as stored while text, numbers and absent keys read as nullopt,
 * with a plain QSettings planting the non-boolean values.
 */
#include "menubar/qt/QSettingsUserDefaults.h"

#include <gtest/gtest.h>

#include <QSettings>

namespace keelbar {
namespace {

TEST(QSettingsUserDefaults, ReadsBooleansBackAndNothingElse) {
    {
        // The scope ends this object before the class under test opens the same settings; clearing
        // first keeps didSetUpLoginItem absent.
        QSettings raw("Keelbar", "Keelbar");
        raw.clear();
        raw.setValue("showsName", "maybe");
        raw.setValue("welcomed", 1);
    }
    QSettingsUserDefaults defaults;
    EXPECT_EQ(defaults.storedBoolean("showsName"), std::nullopt);
    EXPECT_EQ(defaults.storedBoolean("welcomed"), std::nullopt);
    EXPECT_EQ(defaults.storedBoolean("didSetUpLoginItem"), std::nullopt);
    defaults.setBoolean("showsName", false);
    defaults.setBoolean("didSetUpLoginItem", true);
    QSettingsUserDefaults reread;
    EXPECT_EQ(reread.storedBoolean("showsName"), false);
    EXPECT_EQ(reread.storedBoolean("didSetUpLoginItem"), true);
    // The settings live in the test's own configuration folder.
    EXPECT_TRUE(QSettings("Keelbar", "Keelbar").fileName().startsWith(qgetenv("XDG_CONFIG_HOME")));
}

}  // namespace
}  // namespace keelbar
