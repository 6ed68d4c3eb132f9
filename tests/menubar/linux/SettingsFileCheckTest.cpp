/*
 * Puts different things in the settings file's place and checks that checkSettingsFile leaves a
 * readable file or an empty place alone and renames the rest. Each row makes its thing in a
 * scratch folder, the look runs under a time limit, and the outcome it reports is then compared
 * with what is on disk.
 */
#include "menubar/linux/SettingsFileCheck.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>

#include "tests/support/AnswersWithin.h"
#include "tests/support/CaseNames.h"
#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

namespace fs = std::filesystem;

struct InPlace {
    const char* what;
    std::function<void(const fs::path&)> make;
    bool movedAside;

    friend std::ostream& operator<<(std::ostream& os, const InPlace& row) { return os << row.what; }
};

class SettingsFilePlaces : public ::testing::TestWithParam<InPlace> {
  protected:
    // It has to come before file_, whose initialiser reads it.
    TemporaryFolder scratch_;
    fs::path file_ = fs::path(scratch_.path()) / "Keelbar.conf";
};

// Nothing in the settings file's place hangs the look at it or is read past the cap, and what
// the settings could not read is moved whole, never over what an earlier look moved aside.
TEST_P(SettingsFilePlaces, AreMovedAsideOnlyWhenTheSettingsCannotReadThem) {
    GetParam().make(file_);
    std::error_code error;
    // This looks at a link itself and not at its target, and it is false for the row that makes
    // nothing.
    const bool made = fs::exists(fs::symlink_status(file_, error));
    const fs::path setAside = file_.string() + ".bad";
    // With .bad already taken, the next thing moved has to go to .bad.1; the last check makes sure
    // the earlier file kept its contents.
    std::ofstream(setAside) << "moved earlier\n";
    // Opening a pipe that nobody writes to can block for good, and /dev/zero never ends, so a
    // careless read would hang the test instead of failing it.
    EXPECT_TRUE(testing::answersWithin([&] {
        const SettingsFileCheck check = checkSettingsFile(file_);
        return check.outcome == (GetParam().movedAside ? SettingsFileCheck::Outcome::movedAside
                                                       : SettingsFileCheck::Outcome::usable);
    }));
    EXPECT_EQ(fs::exists(fs::symlink_status(file_, error)), made && !GetParam().movedAside);
    EXPECT_EQ(fs::exists(fs::symlink_status(file_.string() + ".bad.1", error)),
              GetParam().movedAside);
    EXPECT_EQ(scratch_.read("Keelbar.conf.bad"), "moved earlier\n");
}

INSTANTIATE_TEST_SUITE_P(
    Places, SettingsFilePlaces,
    ::testing::Values(
        InPlace{"nothing", [](const fs::path&) {}, false},
        InPlace{"settings",
                [](const fs::path& at) { std::ofstream(at) << "[General]\nwelcomed=true\n"; },
                false},
        InPlace{"garbage between keys",
                [](const fs::path& at) { std::ofstream(at) << "[General]\n\x01\nwelcomed=true\n"; },
                true},
        InPlace{"a file past 64 KiB",
                [](const fs::path& at) {
                    // 64 << 10 is 65,536 semicolons; with the header's 10 bytes and the line break
                    // the file has 65,547, just past the cap.
                    std::ofstream(at) << "[General]\n" << std::string(64 << 10, ';') << "\n";
                },
                true},
        InPlace{"a folder", [](const fs::path& at) { fs::create_directory(at); }, true},
        InPlace{"a named pipe", [](const fs::path& at) { mkfifo(at.c_str(), 0600); }, true},
        InPlace{"a link to an endless device",
                [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }, true}),
    testing::NamedByWhat());

}  // namespace
}  // namespace keelbar
