/*
 * Checks the decisions Mover takes from plain values: where the bundle is, whether it counts as
 * installed, which copy to move and by which method, what the alerts say and which command lines
 * result. Tables pair inputs with expected results, so no fake platform is needed here. The
 * quoting tests go further: they hand the quoted path to a real shell and decode the script text
 * back to the command line it was made from.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "install/Mover.h"

namespace keelbar {
namespace {

// Passed wherever Mover builds text for the user, so the expected strings can be the English ones.
const Untranslated english;

using Strings = std::vector<std::string>;

// A bundle needs an absolute path that ends in Contents/MacOS/ and a non-empty executable name,
// and the folder around Contents must have something in front of .app. So /opt/.app and a relative
// Keelbar.app both give no bundle.
TEST(MoverBundlePath, IsTheAppFolderAroundContentsMacOS) {
    struct Case {
        const char* executable;
        std::optional<std::string> bundle;
    };
    const Case cases[] = {
        {"/Applications/Keelbar.app/Contents/MacOS/keelbar", "/Applications/Keelbar.app"},
        {"/home/a/Downloads/Keelbar 2.app/Contents/MacOS/keelbar",
         "/home/a/Downloads/Keelbar 2.app"},
        {"/usr/bin/keelbar", std::nullopt},
        {"/opt/Keelbar/Contents/MacOS/keelbar", std::nullopt},
        {"/opt/.app/Contents/MacOS/keelbar", std::nullopt},
        {"/opt/Keelbar.app/Contents/keelbar", std::nullopt},
        {"/opt/Keelbar.app/Contents/MacOS/", std::nullopt},
        {"Keelbar.app/Contents/MacOS/keelbar", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        // The streamed path tells which row failed, as the loop shares one source line.
        EXPECT_EQ(Mover::bundlePath(c.executable), c.bundle) << c.executable;
    }
}

// The prefix has to end at a slash: /ApplicationsOld shares its letters with /Applications but is
// not below it. Case matters, subfolders count, and the name of the bundle does not. Of the home
// folders only the given one counts, so /Users/b fails for the home /Users/a.
TEST(MoverIsInstalled, IsAPlainPrefixTestOnEitherApplicationsFolder) {
    struct Case {
        std::optional<std::string> bundle;
        bool installed;
    };
    const Case cases[] = {
        {"/Applications/Keelbar.app", true},
        {"/Applications/Tools/Keelbar.app", true},
        {"/Applications/Other.app", true},
        {"/Users/a/Applications/Keelbar.app", true},
        {"/ApplicationsOld/Keelbar.app", false},
        {"/applications/Keelbar.app", false},
        {"/Volumes/Keelbar/Keelbar.app", false},
        {"/Users/a/Downloads/Keelbar.app", false},
        {"/Users/b/Applications/Keelbar.app", false},
        {"/Users/a/ApplicationsOld/Keelbar.app", false},
        // No bundle: nothing to move, so the launch takes it as installed.
        {std::nullopt, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mover::isInstalled(c.bundle, "/Users/a"), c.installed)
            << c.bundle.value_or("(no bundle)");
    }
}

// The flags run in the order of the case names: library found, functions found, query succeeded,
// bundle translocated. The row for the failed query has a true fourth flag and an original path,
// so code that ignored the third flag would fail there. A trailing slash on the original path is
// dropped.
TEST(MoverSource, IsTheOriginalPlaceOnlyWhenEveryAnswerSaysTranslocated) {
    const std::string bundle = "/private/var/folders/x/AppTranslocation/1/d/Keelbar.app";
    const std::string original = "/Users/a/Downloads/Keelbar.app";
    struct Case {
        const char* name;
        TranslocationAnswers answers;
        std::string source;
    };
    const Case cases[] = {
        {"library missing", {}, bundle},
        {"a function missing", {true, false, false, false, std::nullopt}, bundle},
        {"query failed", {true, true, false, true, original}, bundle},
        {"not translocated", {true, true, true, false, std::nullopt}, bundle},
        {"no original path", {true, true, true, true, std::nullopt}, bundle},
        {"translocated", {true, true, true, true, original}, original},
        {"translocated, trailing slash", {true, true, true, true, original + "/"}, original},
    };
    for (const auto& c : cases) EXPECT_EQ(Mover::source(bundle, c.answers), c.source) << c.name;
}

// Three things must hold at once: the path is below /Volumes/, the volume is known to be
// read-only, and its root is known. An unknown read-only flag counts like a writable volume. The
// root is returned without its trailing slash.
TEST(MoverDiskImage, IsTheRootOfAReadOnlyVolumeBelowVolumes) {
    struct Case {
        const char* path;
        std::optional<MountedVolume> volume;
        std::optional<std::string> image;
    };
    // Also paired with paths outside /Volumes/, where the path alone must rule out an image
    // whatever the volume says.
    const MountedVolume readOnly{"/Volumes/Keelbar", true};
    const Case cases[] = {
        {"/Volumes/Keelbar/Keelbar.app", readOnly, "/Volumes/Keelbar"},
        {"/Volumes/Keelbar/Keelbar.app", MountedVolume{"/Volumes/Keelbar/", true},
         "/Volumes/Keelbar"},
        {"/Volumes/Keelbar/Keelbar.app", MountedVolume{"/Volumes/Keelbar", false}, std::nullopt},
        {"/Volumes/Keelbar/Keelbar.app", MountedVolume{"/Volumes/Keelbar", std::nullopt},
         std::nullopt},
        {"/Volumes/Keelbar/Keelbar.app", MountedVolume{std::nullopt, true}, std::nullopt},
        {"/Volumes/Keelbar/Keelbar.app", std::nullopt, std::nullopt},
        {"/Users/a/Downloads/Keelbar.app", readOnly, std::nullopt},
        {"/VolumesX/Keelbar.app", readOnly, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Mover::diskImage(c.path, c.volume), c.image) << c.path;
    // This test needs only the path, so a disk image can be ruled out before anything is asked
    // about the volume.
    EXPECT_FALSE(Mover::mayBeDiskImage("/Users/a/Downloads/Keelbar.app"));
    EXPECT_FALSE(Mover::mayBeDiskImage("/VolumesX/Keelbar.app"));
    EXPECT_TRUE(Mover::mayBeDiskImage("/Volumes/Keelbar/Keelbar.app"));
}

// The two flags act independently: onDiskImage picks the text, and replaces adds the same note to
// the end of either one. The four rows cover the four combinations.
TEST(MoverOffer, NamesTheFolderOrTheDiskImageAndNotesAReplacedCopy) {
    const std::string folderText =
        "Keelbar is running from \u201CDownloads\u201D, but it only works from your Applications "
        "folder.\n\nMove to Applications moves it there and opens it again.";
    const std::string imageText =
        "Keelbar is running from its disk image, but it only works from your Applications "
        "folder.\n\nMove to Applications copies it there, ejects the disk image and opens "
        "Keelbar again.";
    const std::string note = " It replaces the copy of Keelbar already there.";
    struct Case {
        const char* source;
        bool onDiskImage;
        bool replaces;
        std::string informative;
    };
    const Case cases[] = {
        {"/Users/a/Downloads/Keelbar.app", false, false, folderText},
        {"/Users/a/Downloads/Keelbar.app", false, true, folderText + note},
        {"/Volumes/Keelbar/Keelbar.app", true, false, imageText},
        {"/Volumes/Keelbar/Keelbar.app", true, true, imageText + note},
    };
    for (const auto& c : cases) {
        const MoverAlert alert = Mover::offer(c.source, c.onDiskImage, c.replaces, english);
        EXPECT_EQ(alert.message, "Move Keelbar to Applications?");
        EXPECT_EQ(alert.informative, c.informative);
        // The order is part of the contract, since an answer is an index into this list: 1 means
        // Quit.
        EXPECT_EQ(alert.buttons, (Strings{"Move to Applications", "Quit"}));
        EXPECT_FALSE(alert.warning);
    }
}

// The trailing slash is ignored before the holder is taken, so Downloads/Keelbar.app/ gives
// Downloads and not Keelbar.app. A bundle at the root has no named holder and gives a slash.
TEST(MoverOffer, TakesTheFolderNameFromTheFolderThatHoldsTheBundle) {
    struct Case {
        const char* source;
        const char* folder;
    };
    const Case cases[] = {
        {"/Users/a/Don't Touch/Keelbar.app", "Don't Touch"},
        {"/Users/a/Downloads/Keelbar.app/", "Downloads"},
        {"/Keelbar.app", "/"},
    };
    for (const auto& c : cases) {
        const auto text = Mover::offer(c.source, false, false, english).informative;
        // The compared text runs past the closing quotation mark, so a longer folder name with the
        // same beginning would fail.
        EXPECT_TRUE(
            text.starts_with(std::string("Keelbar is running from \u201C") + c.folder + "\u201D, "))
            << text;
    }
}

// Whether Applications is writable is decided first; if not, the method is privileged even from a
// disk image. Otherwise a move needs a source that is off a disk image and in a writable folder,
// because moving takes the bundle out of that folder. What remains is copied.
TEST(MoverMoveMethod, CopiesFromADiskImageMovesFromAWritableFolderElevatesOtherwise) {
    struct Case {
        bool applicationsWritable;
        bool onDiskImage;
        bool holderWritable;
        MoveMethod method;
    };
    const Case cases[] = {
        {true, true, true, MoveMethod::copy},         {true, false, true, MoveMethod::move},
        {true, false, false, MoveMethod::copy},       {false, true, true, MoveMethod::privileged},
        {false, false, true, MoveMethod::privileged},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Mover::moveMethod(c.applicationsWritable, c.onDiskImage, c.holderWritable),
                  c.method);
    }
}

// The && chain lets ditto run only after the removal succeeded, and xattr only after the copy. The
// apostrophe in Don't becomes '\'': it ends the quoted text, adds an escaped quote and starts
// quoted text again. Inside the script literal that backslash is doubled.
TEST(MoverPrivilegedCommand, DeletesWithRmAndCopiesWithDitto) {
    const std::string command = Mover::privilegedCommand("/Users/a/Don't Touch/Keelbar.app");
    EXPECT_EQ(command,
              "rm -rf '/Applications/Keelbar.app' && /usr/bin/ditto "
              "'/Users/a/Don'\\''t Touch/Keelbar.app' '/Applications/Keelbar.app' && "
              "/usr/bin/xattr -dr com.apple.quarantine '/Applications/Keelbar.app'");
    EXPECT_EQ(Mover::privilegedScript(command),
              "do shell script \"rm -rf '/Applications/Keelbar.app' && /usr/bin/ditto "
              "'/Users/a/Don'\\\\''t Touch/Keelbar.app' '/Applications/Keelbar.app' && "
              "/usr/bin/xattr -dr com.apple.quarantine '/Applications/Keelbar.app'\" with "
              "administrator privileges");
}

// What /bin/sh makes of `word`: the text it prints for `printf %s <word>`.
std::string shellWord(const std::string& word) {
    // The word is pasted in as shell syntax, so a quoting mistake changes the output or makes the
    // command fail. The format %s adds no line break, which the comparison would otherwise see.
    const std::string command = "printf %s " + word;
    FILE* shell = ::popen(command.c_str(), "r");
    // This text equals none of the test paths, so a shell that cannot be started fails the test.
    if (shell == nullptr) return "(no shell)";
    std::string output;
    char buffer[256];
    // Reads until nothing is left, so output longer than the buffer arrives whole.
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, shell)) > 0;) {
        output.append(buffer, got);
    }
    ::pclose(shell);
    return output;
}

// The text of a script string literal whose body is `body`: \\ and \" stand for themselves.
std::string scriptStringValue(std::string_view body) {
    std::string value;
    for (std::size_t i = 0; i < body.size(); ++i) {
        // Drops the backslash and takes the next character as it stands. A backslash at the very
        // end is kept, since nothing follows it.
        if (body[i] == '\\' && i + 1 < body.size()) ++i;
        value += body[i];
    }
    return value;
}

// The parameter is a path, used once as a single shell word and once as the source of the whole
// privileged command.
class MoverQuoting : public testing::TestWithParam<std::string> {};

TEST_P(MoverQuoting, ReachesTheShellAsThePathItself) {
    EXPECT_EQ(shellWord(Mover::shellQuoted(GetParam())), GetParam());
}

TEST_P(MoverQuoting, ScriptTextDecodesBackToTheCommandLine) {
    const std::string command = Mover::privilegedCommand(GetParam());
    const std::string script = Mover::privilegedScript(command);
    const std::string head = "do shell script \"";
    const std::string tail = "\" with administrator privileges";
    // This must stop the test when it fails: the length computed below is unsigned and would wrap
    // around if the script were shorter than both parts.
    ASSERT_TRUE(script.starts_with(head) && script.ends_with(tail)) << script;
    const std::string_view body =
        std::string_view(script).substr(head.size(), script.size() - head.size() - tail.size());
    // Decoding alone would miss an unescaped quote, because scriptStringValue copies it unchanged
    // although it would end the literal early. So the raw text is walked first.
    for (std::size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\\') {
            ASSERT_LT(i + 1, body.size());
            // With only these two escapes allowed, the line break in some of the paths has to
            // stand in the literal as itself.
            ASSERT_TRUE(body[i + 1] == '\\' || body[i + 1] == '"') << "stray escape at " << i;
            // Steps over the escaped character, so the second backslash of a pair is not taken for
            // the start of another escape.
            ++i;
        } else {
            ASSERT_NE(body[i], '"') << "unescaped quote ends the string at " << i;
        }
    }
    EXPECT_EQ(scriptStringValue(body), command);
}

// The paths hold what a shell or the script literal would act on: apostrophes, double quotes,
// backslashes, a variable, command substitution in both forms and line breaks. Within single
// quotes the shell leaves all of these alone except the apostrophe, which therefore needs its own
// treatment.
INSTANTIATE_TEST_SUITE_P(AwkwardPaths, MoverQuoting,
                         testing::Values("/Users/a/Downloads/Keelbar.app",
                                         "/Users/a/Don't Touch/Keelbar.app",
                                         "/Users/a/''/Keelbar.app", "/Users/a/say \"hi\"/K.app",
                                         "/Users/a/back\\slash\\/K.app",
                                         "/Users/a/$HOME $(id)/K.app", "/Users/a/`id`/K.app",
                                         "/Users/a/two\nlines/K.app",
                                         "/Users/a/'\"\\$`\n mix/K.app"));

// No text means that the copy succeeded, so a failed run without a message must still produce one.
TEST(MoverPrivilegedFailure, CarriesTheRunnersMessageOrTheDefault) {
    const std::string fallback = "Copying it to Applications didn't work.";
    struct Case {
        ScriptOutcome outcome;
        std::optional<std::string> failure;
    };
    const Case cases[] = {
        {{ScriptOutcome::Kind::succeeded, std::nullopt}, std::nullopt},
        {{ScriptOutcome::Kind::failed, "User canceled."}, "User canceled."},
        {{ScriptOutcome::Kind::failed, std::nullopt}, fallback},
        // Without a script nothing was copied; that must not pass for a finished move.
        {{ScriptOutcome::Kind::notMade, std::nullopt}, fallback},
    };
    for (const auto& c : cases) EXPECT_EQ(Mover::privilegedFailure(c.outcome, english), c.failure);
}

// Option and volume are separate arguments, so a volume name with spaces needs no quoting.
// ejectVolume reads the same pair back after the relaunch.
TEST(MoverRelaunchArguments, AreThePairOnlyFromADiskImage) {
    EXPECT_EQ(Mover::relaunchArguments(std::nullopt), Strings{});
    EXPECT_EQ(Mover::relaunchArguments("/Volumes/Keelbar"),
              (Strings{"--eject-disk-image", "/Volumes/Keelbar"}));
}

TEST(MoverFailure, IsAWarningWithTheDescriptionAndTheDragInstruction) {
    const MoverAlert alert = Mover::failure("Permission denied.", english);
    EXPECT_EQ(alert.message, "Keelbar couldn't move itself");
    EXPECT_EQ(alert.informative,
              "Permission denied.\n\nDrag Keelbar to your Applications folder yourself, then "
              "open it from there.");
    // Unlike the offer, this alert has no choice to make and names no buttons.
    EXPECT_TRUE(alert.buttons.empty());
    EXPECT_TRUE(alert.warning);
}

// Only the first option counts: if its value is missing or not below /Volumes/, a later valid pair
// is not tried. The search begins at the first argument, so it does not depend on a program name
// being there, as the last row shows.
TEST(MoverEjectVolume, IsTheVolumeAfterTheFirstEjectArgument) {
    struct Case {
        Strings arguments;
        std::optional<std::string> volume;
    };
    const Case cases[] = {
        {{"/Applications/Keelbar.app/Contents/MacOS/keelbar"}, std::nullopt},
        {{"keelbar", "--eject-disk-image", "/Volumes/Keelbar"}, "/Volumes/Keelbar"},
        {{"keelbar", "-x", "--eject-disk-image", "/Volumes/K b", "-y"}, "/Volumes/K b"},
        {{"keelbar", "--eject-disk-image"}, std::nullopt},
        {{"keelbar", "--eject-disk-image", "/tmp/x"}, std::nullopt},
        {{"keelbar", "--eject-disk-image", "/VolumesX/K"}, std::nullopt},
        {{"keelbar", "--eject-disk-image", "/Volumes/A", "--eject-disk-image", "/Volumes/B"},
         "/Volumes/A"},
        {{"keelbar", "--eject-disk-image", "/tmp/x", "--eject-disk-image", "/Volumes/B"},
         std::nullopt},
        {{"--eject-disk-image", "/Volumes/Keelbar"}, "/Volumes/Keelbar"},
    };
    for (const auto& c : cases) EXPECT_EQ(Mover::ejectVolume(c.arguments), c.volume);
}

// Forcing adds one option and changes nothing else; the volume stays last.
TEST(MoverDetachArguments, PutForceBeforeTheVolume) {
    EXPECT_EQ(Mover::detachArguments("/Volumes/K", false),
              (Strings{"detach", "-quiet", "/Volumes/K"}));
    EXPECT_EQ(Mover::detachArguments("/Volumes/K", true),
              (Strings{"detach", "-quiet", "-force", "/Volumes/K"}));
}

}  // namespace
}  // namespace keelbar
