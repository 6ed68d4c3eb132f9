/*
 * Exercises the Qt desktop with real message boxes, a background thread and a launched script. A
 * modal box blocks its caller, so the alert tests queue a timer first, which the box's own event
 * loop then runs to click a button. All of it relies on the QApplication that main creates before
 * the tests start.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

#include "install/qt/MoverQtDesktop.h"
#include "tests/support/TemporaryFolder.h"

namespace keelbar {
namespace {

const Untranslated english;

// Clicks the button titled `title` of the next modal message box, once it shows.
void clickWhenShown(const QString& title, QString* seenText, QString* seenInformative) {
    // A zero timer fires on the next pass of the event loop. If no box is up by then, the function
    // queues itself again. The two pointers are copied into the closure, so the strings they point
    // to must live until the click; here they do, because runModal returns only afterwards.
    QTimer::singleShot(0, [=] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            clickWhenShown(title, seenText, seenInformative);
            return;
        }
        *seenText = box->text();
        *seenInformative = box->informativeText();
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == title) button->click();
        }
    });
}

TEST(MoverQtDesktop, AlertGivesTheIndexOfTheButtonChosen) {
    MoverQtDesktop desktop(english);
    const MoverAlert alert{"Move Keelbar to Applications?",
                           "From \u201CDownloads\u201D.",
                           {"Move to Applications", "Quit"}};
    // The answer is the button's place in the alert's list, so "Quit" gives 1 however the box
    // arranges its buttons.
    for (const auto& [title, index] : {std::pair{"Move to Applications", 0}, {"Quit", 1}}) {
        QString text;
        QString informative;
        clickWhenShown(title, &text, &informative);
        EXPECT_EQ(desktop.runModal(alert), index);
        EXPECT_EQ(text.toStdString(), alert.message);
        EXPECT_EQ(informative.toStdString(), alert.informative);
    }
}

TEST(MoverQtDesktop, AnAlertWithoutButtonsStillHasOneToClose) {
    MoverQtDesktop desktop(english);
    // Starting at -1 keeps a box that was never seen apart from one that has no buttons.
    int shownButtons = -1;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) return;
        shownButtons = static_cast<int>(box->buttons().size());
        box->buttons().front()->click();
    });
    // The button clicked isn't one the alert listed, so the answer is -1 and not 0.
    EXPECT_EQ(desktop.runModal({"Keelbar couldn't move itself", "Drag it.", {}, true}), -1);
    EXPECT_EQ(shownButtons, 1);
}

TEST(MoverQtDesktop, BackgroundWorkRunsOnAnotherThread) {
    // Declared outside the desktop's scope so that it outlives the desktop. The get below blocks
    // until the work has set the value.
    std::promise<std::thread::id> ranOn;
    {
        MoverQtDesktop desktop(english);
        desktop.inBackground([&] { ranOn.set_value(std::this_thread::get_id()); });
    }
    EXPECT_NE(ranOn.get_future().get(), std::this_thread::get_id());
}

TEST(MoverQtDesktop, OpeningAMissingApplicationReportsWhy) {
    MoverQtDesktop desktop(english);
    std::optional<std::string> error;
    // The error is read right after the call, so the callback has to run before openApplication
    // returns.
    desktop.openApplication("/no/such/Keelbar.app", {}, [&](auto failure) { error = failure; });
    ASSERT_TRUE(error.has_value());
    EXPECT_NE(error->find("/no/such/Keelbar.app"), std::string::npos) << *error;
}

TEST(MoverQtDesktop, OpensTheBundlesExecutableWithTheArguments) {
    TemporaryFolder folder;
    // The script writes its arguments into this pipe, each ended by a bar. The space in
    // "/Volumes/Keel bar" therefore shows as part of one argument and not as a break between two.
    const std::string fifo = folder.path() + "/said";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The script takes the name of the running test program, the name under which the desktop is
    // expected to find it in the bundle.
    const std::string name =
        QFileInfo(QCoreApplication::applicationFilePath()).fileName().toStdString();
    const std::string executable = folder.write(
        "Keelbar.app/Contents/MacOS/" + name, "#!/bin/sh\nprintf '%s|' \"$@\" > '" + fifo + "'\n");
    ::chmod(executable.c_str(), 0755);

    MoverQtDesktop desktop(english);
    // Starts with a value, so finding none afterwards proves that the callback ran.
    std::optional<std::string> error = "not called";
    desktop.openApplication(folder.path() + "/Keelbar.app",
                            {"--eject-disk-image", "/Volumes/Keel bar"},
                            [&](auto failure) { error = failure; });
    EXPECT_EQ(error, std::nullopt);
    // Opening the pipe waits for the new instance to write to it.
    std::ifstream said(fifo);
    const std::string words{std::istreambuf_iterator<char>(said), std::istreambuf_iterator<char>()};
    EXPECT_EQ(words, "--eject-disk-image|/Volumes/Keel bar|");
}

}  // namespace
}  // namespace keelbar

int main(int argc, char** argv) {
    // The offscreen platform needs no display, so these run on any host.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Must exist before any test makes a widget.
    QApplication application(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
