#pragma once
// The maintainers' log on standard error, one line a note, switched on by the environment
// (KEELBAR_DEBUG set to anything but empty or "0").

#include <mutex>

#include "model/DebugLog.h"

namespace keelbar {

class StderrDebugLog : public DebugLog {
  public:
    // `setting` is the value of KEELBAR_DEBUG, or null when it is not set.
    explicit StderrDebugLog(const char* setting);

    // Whether `setting` asks for the log.
    static bool asksForLog(const char* setting);

    bool enabled(DebugTopic) const override { return on_; }
    void write(DebugTopic topic, const std::string& line) override;

  private:
    bool on_;
    std::mutex mutex_;
};

// The topic's name in the log: "switching", "networkmanager", "lock", "notifications".
const char* debugTopicName(DebugTopic topic);

}  // namespace keelbar
