/*
 * Checks how absent, unreadable and stored booleans turn into preference values, with a map in
 * memory as the settings store. Tests store through setBoolean, or put nullopt into the map
 * directly to stand for a value of another type.
 */
#include "menubar/core/Preferences.h"

#include <gtest/gtest.h>

#include <map>

namespace keelbar {
namespace {

class MapSettings : public Settings {
  public:
    std::optional<bool> storedBoolean(const std::string& key) override {
        const auto found = values.find(key);
        // A missing key and a key that holds nullopt both give nullopt, so a caller cannot tell
        // them apart.
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
    void setBoolean(const std::string& key, bool value) override { values[key] = value; }

    // A stored value that is not a boolean reads as none, as one that is absent.
    std::map<std::string, std::optional<bool>> values;
};

TEST(Preferences, ShowsNameIsTrueUnlessFalseIsStored) {
    MapSettings settings;
    EXPECT_TRUE(Preferences::showsName(settings));
    settings.values["showsName"] = std::nullopt;
    EXPECT_TRUE(Preferences::showsName(settings));
    settings.setBoolean("showsName", false);
    EXPECT_FALSE(Preferences::showsName(settings));
    settings.setBoolean("showsName", true);
    EXPECT_TRUE(Preferences::showsName(settings));
}

TEST(Preferences, FlagsAreFalseUnlessTrueIsStored) {
    MapSettings settings;
    EXPECT_FALSE(Preferences::flag(settings, Preferences::welcomedKey));
    settings.values["welcomed"] = std::nullopt;
    EXPECT_FALSE(Preferences::flag(settings, Preferences::welcomedKey));
    settings.setBoolean("welcomed", true);
    EXPECT_TRUE(Preferences::flag(settings, Preferences::welcomedKey));
    // The flags are kept under separate keys, so storing one must leave the other at its default.
    EXPECT_FALSE(Preferences::flag(settings, Preferences::didSetUpLoginItemKey));
}

}  // namespace
}  // namespace keelbar
