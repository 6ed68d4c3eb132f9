// Which folder holds the switch lock and the single instance's files, decided on plain values
// of what lstat tells: the runtime folder's `keelbar` while both are the user's alone, else
// the state folder's, with the one line that says so and why.

#include "main/PrivateFolderChoice.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "tests/support/CaseNames.h"

namespace keelbar {
namespace {

namespace fs = std::filesystem;
using Kind = FolderFacts::Kind;

// The user on whose behalf the folder is chosen. It is a plain number handed to the function, so
// the results do not depend on who runs the tests.
constexpr unsigned kUser = 1000;
// An owner who is neither that user nor root; root has a row of its own, with owner 0.
constexpr unsigned kOther = 1001;

// The facts that pass: a real folder, owned by the user, with no permission for the group or
// others. Rows use it for either folder when the fault under test lies elsewhere or there is none.
const FolderFacts kPrivate{Kind::folder, kUser, 0700};

// One row: what is known of the two folders, then the folder and the notice expected. Facts given
// as {} stand for a folder that does not exist, as the rows RuntimeMissing and InsideNotMadeYet
// show.
struct ChoiceCase {
    const char* what;
    // The value of XDG_RUNTIME_DIR; an empty text counts as not set and gets a notice of its own,
    // different from that for a missing folder.
    const char* runtimeDir;
    // Facts about the runtime folder itself. It must exist and be private; a good folder inside
    // does not make up for it, as RuntimeOfAnotherUser and RuntimeReadableByTheGroup show.
    FolderFacts runtime;
    // Facts about `keelbar` within the runtime folder. Here a missing folder is accepted, but one
    // that exists must meet the same conditions as its parent.
    FolderFacts inside;
    // The full path, which ends in `keelbar` whether it lies in the runtime folder or in the state
    // folder.
    const char* chosen;
    // The notice, in English; empty when none is due.
    const char* notice;

    friend std::ostream& operator<<(std::ostream& os, const ChoiceCase& c) { return os << c.what; }
};

class PrivateFolderTable : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(PrivateFolderTable, IsTheRuntimeFolderOnlyWhileItIsTheUsersAlone) {
    const ChoiceCase& c = GetParam();
    // The state folder is passed without `keelbar`, which the choice appends, and without any
    // facts: no row judges it. All facts come in as values, so the paths need not exist on the
    // machine.
    const PrivateFolderChoice choice =
        choosePrivateFolder(c.runtimeDir, "/home/u/.local/state", c.runtime, c.inside, kUser);

    EXPECT_EQ(choice.folder, fs::path(c.chosen));
    // Leaves messages in their English source form, so that a row can spell out the exact line.
    const Untranslated english;
    // A private runtime folder gives no notice at all; value_or turns that into the empty text
    // such rows hold.
    EXPECT_EQ(privateFolderNotice(choice, english).value_or(""), c.notice);
}

const std::string kState = "/home/u/.local/state/keelbar";

// The rows also fix the order of the checks: kind, then owner, then mode. A symbolic link with
// mode 0777 is reported as a link, not as open to others, and root's /tmp with 01777 as another
// user's. For the mode any bit of the group or others is enough: 0750 leaves 050 and is refused.
// Notices print it as four octal digits, so 01777 reads 1777 and 0750 keeps its zero. The path in
// the notice is that of the folder at fault, with /keelbar when it is the one inside.
INSTANTIATE_TEST_SUITE_P(
    PrivateFolderChoice, PrivateFolderTable,
    ::testing::Values(
        ChoiceCase{"Private", "/run/user/1000", kPrivate, kPrivate, "/run/user/1000/keelbar", ""},
        // The folder inside is made private when it is first used.
        ChoiceCase{
            "InsideNotMadeYet", "/run/user/1000", kPrivate, {}, "/run/user/1000/keelbar", ""},
        ChoiceCase{"Unset",
                   "",
                   {},
                   {},
                   "/home/u/.local/state/keelbar",
                   "keelbar: XDG_RUNTIME_DIR is not set; the switch lock and the tray's socket "
                   "are kept in /home/u/.local/state/keelbar instead"},
        ChoiceCase{"RuntimeMissing",
                   "/run/user/1000",
                   {},
                   {},
                   "/home/u/.local/state/keelbar",
                   "keelbar: the folder /run/user/1000 does not exist; the switch lock and the "
                   "tray's socket are kept in /home/u/.local/state/keelbar instead"},
        ChoiceCase{"RuntimeOfAnotherUser",
                   "/run/user/1000",
                   {Kind::folder, kOther, 0700},
                   kPrivate,
                   "/home/u/.local/state/keelbar",
                   "keelbar: the folder /run/user/1000 belongs to another user; the switch lock "
                   "and the tray's socket are kept in /home/u/.local/state/keelbar instead"},
        // Root's own folders are not the user's either.
        ChoiceCase{"RuntimeOfRoot",
                   "/tmp",
                   {Kind::folder, 0, 01777},
                   {},
                   "/home/u/.local/state/keelbar",
                   "keelbar: the folder /tmp belongs to another user; the switch lock and the "
                   "tray's socket are kept in /home/u/.local/state/keelbar instead"},
        ChoiceCase{"RuntimeWritableByAll",
                   "/run/user/1000",
                   {Kind::folder, kUser, 01777},
                   {},
                   "/home/u/.local/state/keelbar",
                   "keelbar: the folder /run/user/1000 is open to other users (mode 1777); the "
                   "switch lock and the tray's socket are kept in /home/u/.local/state/keelbar "
                   "instead"},
        ChoiceCase{"RuntimeReadableByTheGroup",
                   "/run/user/1000",
                   {Kind::folder, kUser, 0750},
                   kPrivate,
                   "/home/u/.local/state/keelbar",
                   "keelbar: the folder /run/user/1000 is open to other users (mode 0750); the "
                   "switch lock and the tray's socket are kept in /home/u/.local/state/keelbar "
                   "instead"},
        ChoiceCase{"RuntimeASymbolicLink",
                   "/run/user/1000",
                   {Kind::symbolicLink, kUser, 0777},
                   {},
                   "/home/u/.local/state/keelbar",
                   "keelbar: the folder /run/user/1000 is a symbolic link; the switch lock and the "
                   "tray's socket are kept in /home/u/.local/state/keelbar instead"},
        ChoiceCase{"RuntimeAFile",
                   "/run/user/1000",
                   {Kind::other, kUser, 0600},
                   {},
                   "/home/u/.local/state/keelbar",
                   "keelbar: /run/user/1000 is not a folder; the switch lock and the tray's socket "
                   "are kept in /home/u/.local/state/keelbar instead"},
        ChoiceCase{"InsideASymbolicLink",
                   "/run/user/1000",
                   kPrivate,
                   {Kind::symbolicLink, kUser, 0777},
                   "/home/u/.local/state/keelbar",
                   "keelbar: the folder /run/user/1000/keelbar is a symbolic link; the switch "
                   "lock and the tray's socket are kept in /home/u/.local/state/keelbar instead"},
        ChoiceCase{"InsideOfAnotherUser",
                   "/run/user/1000",
                   kPrivate,
                   {Kind::folder, kOther, 0700},
                   "/home/u/.local/state/keelbar",
                   "keelbar: the folder /run/user/1000/keelbar belongs to another user; the "
                   "switch lock and the tray's socket are kept in /home/u/.local/state/keelbar "
                   "instead"},
        ChoiceCase{"InsideOpenToOthers",
                   "/run/user/1000",
                   kPrivate,
                   {Kind::folder, kUser, 0755},
                   "/home/u/.local/state/keelbar",
                   "keelbar: the folder /run/user/1000/keelbar is open to other users (mode "
                   "0755); the switch lock and the tray's socket are kept in "
                   "/home/u/.local/state/keelbar instead"}),
    testing::NamedByWhat());

// An unset runtime folder normally falls back with a notice, as in the row Unset. With the state
// folder unknown as well, the path is empty and the notice must be absent, since there is no
// folder it could name.
TEST(PrivateFolderChoice, WithNeitherFolderKnownThereIsNoneAndNothingToSay) {
    const PrivateFolderChoice choice = choosePrivateFolder("", "", {}, {}, kUser);
    EXPECT_EQ(choice.folder, fs::path());
    EXPECT_EQ(privateFolderNotice(choice, Untranslated()), std::nullopt);
}

}  // namespace
}  // namespace keelbar
