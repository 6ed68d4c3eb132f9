/*
 * Turns the self-installation's requests into Qt calls. An alert blocks its caller until answered,
 * whereas quitting is only queued and background work goes to a pool that this object owns. A
 * relaunch starts a process that outlives this one and reports through its completion before
 * returning. A QApplication must exist first, and the methods that touch windows belong on its
 * thread.
 */
#include "install/qt/MoverQtDesktop.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QWidget>

namespace keelbar {

namespace {

QString text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

}  // namespace

// A job that never returns would block this destructor too.
MoverQtDesktop::~MoverQtDesktop() {
    background_.waitForDone();
}

int MoverQtDesktop::runModal(const MoverAlert& alert) {
    QMessageBox box(alert.warning ? QMessageBox::Warning : QMessageBox::Information,
                    QApplication::applicationDisplayName(), text(alert.message));
    box.setInformativeText(text(alert.informative));
    std::vector<QAbstractButton*> buttons;
    for (const auto& title : alert.buttons) {
        // One role for all keeps them in the order they were added.
        buttons.push_back(box.addButton(text(title), QMessageBox::ActionRole));
    }
    // The first button answers the Enter key, so the order of the alert's titles matters.
    if (!buttons.empty()) box.setDefaultButton(static_cast<QPushButton*>(buttons.front()));
    box.show();
    box.raise();
    box.activateWindow();
    // Runs a nested event loop, so other events are still handled while the caller waits here.
    box.exec();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The result is the index into the alert's titles. With no titles, Qt adds an OK button of
        // its own, which matches none here and gives -1.
        if (box.clickedButton() == buttons[i]) return static_cast<int>(i);
    }
    return -1;
}

void MoverQtDesktop::activate() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Hidden windows stay hidden.
        if (!window->isVisible()) continue;
        window->raise();
        window->activateWindow();
    }
}

void MoverQtDesktop::terminate() {
    // Queued, so the quit happens once control is back in the event loop and the caller's
    // remaining code still runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
}

void MoverQtDesktop::openApplication(const std::string& bundlePath,
                                     const std::vector<std::string>& arguments,
                                     std::function<void(std::optional<std::string>)> completion) {
    // The name comes from the running file, not the bundle: if we run as "keelbar", "/A.app" leads
    // to "/A.app/Contents/MacOS/keelbar".
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    QProcess process;
    process.setProgram(text(bundlePath) + "/Contents/MacOS/" + name);
    QStringList list;
    for (const auto& argument : arguments) list << text(argument);
    process.setArguments(list);
    process.setStandardInputFile(QProcess::nullDevice());
    // Success means only that the process started, not that it goes on running.
    if (process.startDetached()) {
        completion(std::nullopt);
    } else {
        completion(translator_.translate(
            // TRANSLATORS: %1 is the application's path, %2 the reason.
            "The application \u201C%1\u201D couldn\u2019t be opened: %2",
            {bundlePath, process.errorString().toStdString()}));
    }
}

void MoverQtDesktop::inBackground(std::function<void()> work) {
    // The work runs on a pool thread, possibly beside earlier jobs, so it must not touch widgets
    // directly.
    background_.start(std::move(work));
}

}  // namespace keelbar
