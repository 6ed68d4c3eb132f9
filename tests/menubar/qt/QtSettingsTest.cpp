/*
 * Puts values into the real QSettings store and reads them back through QtSettings, to pin down
 * which stored values count as booleans: a text or a number reads as nothing, just like a key that
 * was never set.
 */
#include "menubar/qt/QtSettings.h"

#include <gtest/gtest.h>

#include <QSettings>

namespace keelbar {
namespace {

const Untranslated english;
const auto untold = [](const std::string& message) { ADD_FAILURE() << message; };

TEST(QtSettings, ReadsBooleansBackAndNothingElse) {
    {
        // The block ends `raw` before QtSettings starts: a QSettings writes its pending changes
        // out when it is destroyed.
        QSettings raw("Keelbar", "Keelbar");
        raw.clear();
        raw.setValue("showsName", "maybe");
        raw.setValue("welcomed", 1);
    }
    QtSettings settings(english, untold);
    EXPECT_EQ(settings.storedBoolean("showsName"), std::nullopt);
    EXPECT_EQ(settings.storedBoolean("welcomed"), std::nullopt);
    EXPECT_EQ(settings.storedBoolean("didSetUpLoginItem"), std::nullopt);
    settings.setBoolean("showsName", false);
    settings.setBoolean("didSetUpLoginItem", true);
    QtSettings reread(english, untold);
    EXPECT_EQ(reread.storedBoolean("showsName"), false);
    EXPECT_EQ(reread.storedBoolean("didSetUpLoginItem"), true);
    // The settings live in the test's own configuration folder, in QSettings' own file.
    EXPECT_TRUE(QSettings("Keelbar", "Keelbar").fileName().startsWith(qgetenv("XDG_CONFIG_HOME")));
    EXPECT_EQ(settings.file().string(), QSettings("Keelbar", "Keelbar").fileName().toStdString());
}

}  // namespace
}  // namespace keelbar
