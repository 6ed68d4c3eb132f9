#pragma once
// Where the tray tells the user of what happened while no menu was open: the desktop's
// notifications. Showing one never waits for the desktop, and a desktop that shows none is
// no fault.

#include <string>

namespace keelbar {

class Notifier {
  public:
    virtual ~Notifier() = default;
    // Shows a notification of `summary`, one line, and `body`, which may be empty.
    virtual void show(const std::string& summary, const std::string& body) = 0;
};

}  // namespace keelbar
