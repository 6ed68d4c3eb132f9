#pragma once
// The maintainers' log of the tray as Qt logging categories: keelbar.switching,
// keelbar.networkmanager, keelbar.lock and keelbar.notifications, at debug level, off unless
// QT_LOGGING_RULES or KEELBAR_DEBUG switches them on.

#include "model/DebugLog.h"

namespace keelbar {

class QtDebugLog : public DebugLog {
  public:
    // `setting` is the value of KEELBAR_DEBUG, or null when it is not set; when it asks for
    // the log, every topic is on.
    explicit QtDebugLog(const char* setting);

    bool enabled(DebugTopic topic) const override;
    void write(DebugTopic topic, const std::string& line) override;

  private:
    bool everything_;
};

}  // namespace keelbar
