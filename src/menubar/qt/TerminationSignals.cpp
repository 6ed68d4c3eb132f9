#include "menubar/qt/TerminationSignals.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>

#include "model/posix/Subprocess.h"

namespace keelbar {

TerminationSignals::TerminationSignals() {
    // Without the pipe the signals keep their default action: the tray ends at once.
    if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) return;
    notifier_ = std::make_unique<QSocketNotifier>(wake_[0], QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { takeSignal(); });
    Subprocess::endRunningGroupOnTermination(wake_[1]);
}

TerminationSignals::~TerminationSignals() {
    if (wake_[0] < 0) return;
    // A signal from now on writes nowhere rather than into a descriptor that reuses the number.
    Subprocess::endRunningGroupOnTermination(-1);
    notifier_.reset();
    close(wake_[0]);
    close(wake_[1]);
}

void TerminationSignals::takeSignal() {
    unsigned char number = 0;
    while (read(wake_[0], &number, 1) == 1) {
        if (signal_ == 0) signal_ = number;
    }
    // Also the loops of open dialogs end.
    if (signal_ != 0) QCoreApplication::quit();
}

}  // namespace keelbar
