/*
 * Runs the whole move and the later eject against FakeMoverPlatform, which records calls as lines
 * of one log, so the tests can check the order of steps as well as their effects. A test arranges
 * the fake, starts the flow and drains the main or background queue, because queued work waits
 * until then. A move goes from the offer through asking other instances to quit, moving or
 * copying, and clearing the quarantine mark to the relaunch and termination. A failed step leads
 * to an alert and termination instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "install/Mover.h"
#include "install/MoverInstaller.h"
#include "tests/support/FakeMoverPlatform.h"

namespace keelbar {
namespace {

using Log = std::vector<std::string>;

const std::string destination = "/Applications/Keelbar.app";
const std::string downloads = "/Users/a/Downloads/Keelbar.app";
const std::string onImage = "/Volumes/Keelbar/Keelbar.app";
// Ends in a space, because the tests append the path of the running bundle.
const std::string security =
    "translocation /System/Library/Frameworks/Security.framework/Security ";
// Expected after an ordinary move or copy. The privileged script clears the mark itself, so this
// entry is missing there.
const std::string xattr = "run /usr/bin/xattr -dr com.apple.quarantine " + destination;
const std::string failureAlert = "alert Keelbar couldn't move itself";

class MoverFlow : public testing::Test {
  protected:
    // The fake looks volumes up by the path of the bundle, not by the mount point, so the key has
    // to match the bundle that executable leads to.
    void startOnDiskImage() {
        fake.executable = onImage + "/Contents/MacOS/keelbar";
        fake.volumes[onImage] = MountedVolume{"/Volumes/Keelbar", true};
    }
    void askToMove() {
        Mover::askToMove(fake.platform());
        // After a relaunch the last step waits in the main queue; without draining it the log
        // would end before the termination.
        fake.drain(fake.mainQueue);
    }
    // The log from the first call of the move on, after the offer was accepted.
    Log afterOffer() const {
        auto offer =
            std::find(fake.log.begin(), fake.log.end(), "alert Move Keelbar to Applications?");
        // If the offer was not made the result is empty, so a comparison with expected steps fails
        // instead of reading past the end.
        return offer == fake.log.end() ? Log{} : Log(offer + 1, fake.log.end());
    }

    FakeMoverPlatform fake;
};

TEST_F(MoverFlow, QuitEndsTheProgramAndChangesNothing) {
    // Index 1 is Quit. With no choices set the fake accepts the offer, which the other tests rely
    // on.
    fake.choices = {1};
    askToMove();
    // The destination is looked at before the alert, because the offer's text depends on whether a
    // copy is already there.
    EXPECT_EQ(fake.log, (Log{security + downloads, "exists " + destination, "activate",
                             "alert Move Keelbar to Applications?", "terminate"}));
}

TEST_F(MoverFlow, FromAWritableFolderMovesTheBundleAndRelaunchesWithoutArguments) {
    askToMove();
    EXPECT_EQ(fake.alerts.front(), Mover::offer(downloads, false, false, fake.translator));
    // The first instances entry finds the programs to ask to quit, the second checks whether they
    // have gone. The folder that holds the bundle is asked about only after /Applications proved
    // writable, and the destination is looked at again just before the move to see whether
    // something has to go to the trash.
    EXPECT_EQ(afterOffer(), (Log{"instances", "instances", "writable /Applications",
                                 "writable /Users/a/Downloads", "exists " + destination,
                                 "move " + downloads + " -> " + destination, xattr,
                                 "open " + destination, "main queue", "terminate"}));
}

TEST_F(MoverFlow, FromAReadOnlyFolderCopiesTheBundle) {
    // The bundle cannot be taken out of its folder now, so it stays there and a copy is made.
    fake.writable = {"/Applications"};
    askToMove();
    EXPECT_EQ(fake.count("copy " + downloads + " -> " + destination), 1u);
    EXPECT_EQ(fake.log.back(), "terminate");
}

TEST_F(MoverFlow, FromADiskImageTrashesTheOldCopyCopiesAndAsksForTheEject) {
    startOnDiskImage();
    fake.existing = {destination};
    askToMove();
    EXPECT_EQ(fake.alerts.front(), Mover::offer(onImage, true, true, fake.translator));
    // The old copy is in the trash before the new one is made. The folder on the image is not
    // asked about, since a disk image already settles the method as a copy.
    EXPECT_EQ(afterOffer(),
              (Log{"instances", "instances", "writable /Applications", "exists " + destination,
                   "trash " + destination, "copy " + onImage + " -> " + destination, xattr,
                   "open " + destination + " --eject-disk-image /Volumes/Keelbar", "main queue",
                   "terminate"}));
}

TEST_F(MoverFlow, AsksNoVolumeOutsideVolumesAndTakesAWritableOneForNoDiskImage) {
    askToMove();
    EXPECT_TRUE(std::none_of(fake.log.begin(), fake.log.end(),
                             [](const std::string& entry) { return entry.starts_with("volume"); }));

    // A separate fake keeps this log free of the entries of the move above, so one question about
    // the volume is all it may show.
    FakeMoverPlatform external;
    external.executable = onImage + "/Contents/MacOS/keelbar";
    external.volumes[onImage] = MountedVolume{"/Volumes/Keelbar", false};
    EXPECT_EQ(Mover::diskImage(external, onImage), std::nullopt);
    EXPECT_EQ(external.log, Log{"volume " + onImage});
}

TEST_F(MoverFlow, UnwritableApplicationsTakesThePrivilegedCopyEvenFromADiskImage) {
    startOnDiskImage();
    fake.existing = {destination};
    fake.writable = {};
    askToMove();
    // The script deletes the old copy and clears the quarantine mark itself, so there are no
    // exists, trash or xattr entries although a copy is present. The relaunch still carries the
    // eject arguments.
    EXPECT_EQ(afterOffer(),
              (Log{"instances", "instances", "writable /Applications",
                   "script " + Mover::privilegedScript(Mover::privilegedCommand(onImage)),
                   "open " + destination + " --eject-disk-image /Volumes/Keelbar", "main queue",
                   "terminate"}));
}

TEST_F(MoverFlow, MovesTheTranslocatedBundleFromWhereTheUserOpenedIt) {
    const std::string hidden = "/private/var/folders/x/AppTranslocation/1/d/Keelbar.app";
    fake.executable = hidden + "/Contents/MacOS/keelbar";
    // Mover::source needs all four flags and the original path to choose Downloads. The question
    // itself is still asked about the hidden path the program runs from.
    fake.translocationAnswers = {true, true, true, true, downloads};
    askToMove();
    EXPECT_EQ(fake.log.front(), security + hidden);
    EXPECT_EQ(fake.count("move " + downloads + " -> " + destination), 1u);
}

TEST_F(MoverFlow, AsksOtherInstancesToQuitAndWaitsAtMostThirtyPauses) {
    // Each question takes the next list, and the last list goes on answering. So 42 quits and 41
    // stays for the whole wait.
    fake.instances = {{41, 42}, {41}};
    askToMove();
    const Log moved = afterOffer();
    EXPECT_EQ(Log(moved.begin(), moved.begin() + 4),
              (Log{"instances", "quit 41", "quit 42", "instances"}));
    EXPECT_EQ(fake.count("pause 0.1"), 30u);
    // One question before the requests to quit, one before the first pause and one after each of
    // the 30 pauses: 1 + 1 + 30 = 32.
    EXPECT_EQ(fake.count("instances"), 32u);
    // The wait has a limit but is no condition: the flow runs to its end with 41 still there.
    EXPECT_EQ(fake.log.back(), "terminate");
}

TEST_F(MoverFlow, StopsWaitingOnceTheOtherInstancesAreGone) {
    // The first list is used for the requests to quit, the second costs one pause, and the empty
    // third ends the wait.
    fake.instances = {{41}, {41}, {}};
    askToMove();
    EXPECT_EQ(fake.count("pause 0.1"), 1u);
}

// One way for the move to fail. arrange changes the fake before the flow starts, and description
// is the reason the alert must give.
struct FailureCase {
    const char* name;
    std::function<void(FakeMoverPlatform&)> arrange;
    std::string description;
    std::string lastStep;  // the last call before the failure alert
};

// GoogleTest finds this function through the argument's namespace and shows the name in its
// messages instead of the raw bytes of the struct.
void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << failure.name;
}

class MoverFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(MoverFailure, EndsInTheFailureAlertAndTermination) {
    FakeMoverPlatform fake;
    // With a copy already at the destination the trash step becomes part of the flow, so it can
    // fail too.
    fake.existing = {destination};
    GetParam().arrange(fake);
    Mover::askToMove(fake.platform());
    fake.drain(fake.mainQueue);

    // The offer and the failure alert, and no others.
    ASSERT_EQ(fake.alerts.size(), 2u);
    EXPECT_EQ(fake.alerts.back(), Mover::failure(GetParam().description, fake.translator));
    // Four entries fix the end of the flow: nothing may run between the failing step and the
    // alert, so a failed trash, for example, must not be followed by a move.
    const Log tail(fake.log.end() - 4, fake.log.end());
    EXPECT_EQ(tail, (Log{GetParam().lastStep, "activate", failureAlert, "terminate"}));
    EXPECT_EQ(fake.count("terminate"), 1u);
}

const std::string defaultFailure = "Copying it to Applications didn't work.";

// Each case fails at one step and names the last call expected before the alert. For the open case
// that is the main queue entry, because the failure of a relaunch is handled there and not in its
// completion.
INSTANTIATE_TEST_SUITE_P(
    EveryFailure, MoverFailure,
    testing::Values(
        FailureCase{"trash", [](auto& f) { f.failures["trash"] = "Trash is full"; },
                    "Trash is full", "trash " + destination},
        FailureCase{"move", [](auto& f) { f.failures["move"] = "Disk is full"; }, "Disk is full",
                    "move " + downloads + " -> " + destination},
        FailureCase{"copy",
                    [](auto& f) {
                        // Leaves the source folder read-only, so the flow picks a copy; with a
                        // move this failure would not be reached.
                        f.writable = {"/Applications"};
                        f.failures["copy"] = "No room";
                    },
                    "No room", "copy " + downloads + " -> " + destination},
        FailureCase{"script message",
                    [](auto& f) {
                        // An unwritable /Applications is what leads the flow to the privileged
                        // script.
                        f.writable = {};
                        f.script = {ScriptOutcome::Kind::failed, "User canceled."};
                    },
                    "User canceled.",
                    "script " + Mover::privilegedScript(Mover::privilegedCommand(downloads))},
        FailureCase{"script without message",
                    [](auto& f) {
                        f.writable = {};
                        f.script = {ScriptOutcome::Kind::failed, std::nullopt};
                    },
                    defaultFailure,
                    "script " + Mover::privilegedScript(Mover::privilegedCommand(downloads))},
        FailureCase{"no script runner",
                    [](auto& f) {
                        f.writable = {};
                        f.script = {ScriptOutcome::Kind::notMade, std::nullopt};
                    },
                    defaultFailure,
                    "script " + Mover::privilegedScript(Mover::privilegedCommand(downloads))},
        FailureCase{"open", [](auto& f) { f.openFailure = "No such application"; },
                    "No such application", "main queue"}),
    [](const testing::TestParamInfo<FailureCase>& param) {
        std::string name = param.param.name;
        // GoogleTest takes only letters, digits and underscores in these names, so script message
        // becomes script_message.
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(MoverFlow, TheRelaunchCompletionOnlySchedulesItsWork) {
    Mover::askToMove(fake.platform());
    // The relaunch has reported back by now, yet the program must not end before the main queue is
    // drained.
    EXPECT_EQ(fake.log.back(), "main queue");
    EXPECT_EQ(fake.count("terminate"), 0u);
    fake.drain(fake.mainQueue);
    EXPECT_EQ(fake.log.back(), "terminate");
}

TEST_F(MoverFlow, NoBundleMeansInstalledAndNothingToOffer) {
    fake.executable = "/usr/local/bin/keelbar";
    MoverInstaller installer(fake.platform());
    EXPECT_TRUE(installer.isInstalled());
    installer.askToMove();
    // askToMove has to return before the first call that the fake records.
    EXPECT_TRUE(fake.log.empty());
}

TEST_F(MoverFlow, TheInstallerAnswersFromTheBundleAndHome) {
    MoverInstaller installer(fake.platform());
    EXPECT_FALSE(installer.isInstalled());
    // The same installer answers differently after this change, so it must read the path at each
    // question and not keep it from its construction.
    fake.executable = "/Users/a/Applications/Keelbar.app/Contents/MacOS/keelbar";
    EXPECT_TRUE(installer.isInstalled());
}

// Covers the part the relaunched copy does. eject() starts it and then drains the background
// queue, where the waiting and detaching take place.
class MoverEject : public MoverFlow {
  protected:
    void eject() {
        Mover::ejectDiskImageIfAsked(fake.platform());
        fake.drain(fake.background);
    }
    const std::string detach = "run /usr/bin/hdiutil detach -quiet /Volumes/Keelbar";
    const std::string forced = "run /usr/bin/hdiutil detach -quiet -force /Volumes/Keelbar";
};

TEST_F(MoverEject, ReturnsAtOnceAndDetachesInTheBackgroundOnceTheOldCopyIsGone) {
    fake.arguments = {"keelbar", "--eject-disk-image", "/Volumes/Keelbar"};
    fake.instances = {{30}, {30}, {}};
    Mover::ejectDiskImageIfAsked(fake.platform());
    // Checked before the queue is drained: the call itself may only schedule the work, so the
    // launch does not wait for the eject.
    EXPECT_EQ(fake.log, Log{"background"});
    fake.drain(fake.background);
    // Instance 30 is still there for two questions, which gives two pauses. The volume is detached
    // only when the list is empty, since a program running from it would keep it busy.
    EXPECT_EQ(fake.log, (Log{"background", "instances", "pause 0.2", "instances", "pause 0.2",
                             "instances", detach}));
}

TEST_F(MoverEject, GivesUpWaitingAfterFiftyPausesWithoutFetchingAgain) {
    fake.arguments = {"keelbar", "--eject-disk-image", "/Volumes/Keelbar"};
    fake.instances = {{30}};
    eject();
    EXPECT_EQ(fake.count("pause 0.2"), 50u);
    // Each pause follows a question, and after the fiftieth pause none is asked, hence 50 of both.
    // The wait during the move differs: it asks again after its last pause.
    EXPECT_EQ(fake.count("instances"), 50u);
    EXPECT_EQ(fake.log.back(), detach);
}

TEST_F(MoverEject, ForcesASecondDetachOnlyAfterANonZeroStatus) {
    struct Case {
        int status;
        Log runs;
    };
    const Case cases[] = {{0, {detach}}, {1, {detach, forced}}, {-1, {detach, forced}}};
    for (const auto& c : cases) {
        // A fresh fake drops the log and the settings left by the row before.
        fake = FakeMoverPlatform{};
        fake.arguments = {"keelbar", "--eject-disk-image", "/Volumes/Keelbar"};
        // The first status answers the plain detach, the second the forced one. If the first is 0,
        // the second is not used.
        fake.toolStatuses = {c.status, 0};
        eject();
        Log runs;
        std::copy_if(fake.log.begin(), fake.log.end(), std::back_inserter(runs),
                     [](const std::string& entry) { return entry.starts_with("run "); });
        EXPECT_EQ(runs, c.runs) << c.status;
    }
}

TEST_F(MoverEject, DoesNothingWithoutAVolumeBelowVolumes) {
    for (const Log& arguments : {Log{"keelbar"}, Log{"keelbar", "--eject-disk-image"},
                                 Log{"keelbar", "--eject-disk-image", "/tmp/x"}}) {
        fake = FakeMoverPlatform{};
        fake.arguments = arguments;
        eject();
        // Not even a background entry may appear, so the arguments are checked before any work is
        // queued.
        EXPECT_TRUE(fake.log.empty());
    }
}

}  // namespace
}  // namespace keelbar
