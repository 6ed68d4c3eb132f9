/*
 * Checks how on/off settings read back when the store holds true, false, a value that is no
 * boolean, or nothing at all. An in-memory store takes the place of a real one; the tests write
 * through setBoolean, or put nullopt straight into its map for the non-boolean case. Toggles fall
 * back to true and flags to false, so the two defaults are tested apart.
 */
#include "menubar/core/Preferences.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace keelbar {
namespace {

class MapSettings : public Settings {
  public:
    std::optional<bool> storedBoolean(const std::string& key) override {
        // Looked up with find because operator[] would add an entry for a key that was merely
        // read.
        const auto found = values.find(key);
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
    void setBoolean(const std::string& key, bool value) override { values[key] = value; }

    // A stored value that is not a boolean reads as none, as one that is absent.
    std::map<std::string, std::optional<bool>> values;
};

TEST(Preferences, TheTogglesAreTrueUnlessFalseIsStoredEachUnderItsOwnKey) {
    const std::vector<std::pair<std::string, bool (*)(Settings&)>> toggles{
        {"showsName", Preferences::showsName},
        {"notifiesDrops", Preferences::notifiesDrops},
    };
    for (const auto& [key, read] : toggles) {
        MapSettings settings;
        EXPECT_TRUE(read(settings)) << key;
        settings.values[key] = std::nullopt;
        EXPECT_TRUE(read(settings)) << key;
        settings.setBoolean(key, false);
        EXPECT_FALSE(read(settings)) << key;
        // The other toggles keep their own values.
        for (const auto& [other, readOther] : toggles) {
            if (other != key) {
                EXPECT_TRUE(readOther(settings)) << key << " " << other;
            }
        }
        settings.setBoolean(key, true);
        EXPECT_TRUE(read(settings)) << key;
    }
}

TEST(Preferences, FlagsAreFalseUnlessTrueIsStored) {
    MapSettings settings;
    EXPECT_FALSE(Preferences::flag(settings, Preferences::welcomedKey));
    settings.values["welcomed"] = std::nullopt;
    EXPECT_FALSE(Preferences::flag(settings, Preferences::welcomedKey));
    // Writing under the literal name while reading through welcomedKey pins the key's spelling: a
    // renamed key would read false here.
    settings.setBoolean("welcomed", true);
    EXPECT_TRUE(Preferences::flag(settings, Preferences::welcomedKey));
    EXPECT_FALSE(Preferences::flag(settings, Preferences::didSetUpLoginItemKey));
}

}  // namespace
}  // namespace keelbar
