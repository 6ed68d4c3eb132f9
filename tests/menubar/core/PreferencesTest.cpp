#include "menubar/core/Preferences.h"

#include <gtest/gtest.h>

#include <map>

namespace keelbar {
namespace {

class MapDefaults : public UserDefaults {
  public:
    std::optional<bool> storedBoolean(const std::string& key) override {
        const auto found = values.find(key);
        if (found == values.end()) return std::nullopt;
        return found->second;
    }
    void setBoolean(const std::string& key, bool value) override { values[key] = value; }

    // A stored value that is not a boolean reads as none, as one that is absent.
    std::map<std::string, std::optional<bool>> values;
};

TEST(Preferences, ShowsNameIsTrueUnlessFalseIsStored) {
    MapDefaults defaults;
    EXPECT_TRUE(Preferences::showsName(defaults));
    defaults.values["showsName"] = std::nullopt;
    EXPECT_TRUE(Preferences::showsName(defaults));
    defaults.setBoolean("showsName", false);
    EXPECT_FALSE(Preferences::showsName(defaults));
    defaults.setBoolean("showsName", true);
    EXPECT_TRUE(Preferences::showsName(defaults));
}

TEST(Preferences, FlagsAreFalseUnlessTrueIsStored) {
    MapDefaults defaults;
    EXPECT_FALSE(Preferences::flag(defaults, Preferences::welcomedKey));
    defaults.values["welcomed"] = std::nullopt;
    EXPECT_FALSE(Preferences::flag(defaults, Preferences::welcomedKey));
    defaults.setBoolean("welcomed", true);
    EXPECT_TRUE(Preferences::flag(defaults, Preferences::welcomedKey));
    EXPECT_FALSE(Preferences::flag(defaults, Preferences::didSetUpLoginItemKey));
}

}  // namespace
}  // namespace keelbar
