#pragma once
// The tray's end on SIGTERM, SIGINT and SIGHUP: the tool it is running is ended with its
// process group at once, from the signal handler, and the main loop is then asked to quit, so
// that the tray is torn down in order; the signal is kept, for the process to end by it once
// everything is gone.

#include <QSocketNotifier>
#include <memory>

namespace keelbar {

class TerminationSignals {
  public:
    TerminationSignals();
    ~TerminationSignals();
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // The signal that asked the main loop to quit; 0 while none has.
    int signal() const { return signal_; }

  private:
    void takeSignal();

    int wake_[2] = {-1, -1};
    std::unique_ptr<QSocketNotifier> notifier_;
    int signal_ = 0;
};

}  // namespace keelbar
