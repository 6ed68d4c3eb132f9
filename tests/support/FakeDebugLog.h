#pragma once
// The maintainers' log as a test reads it: every line kept, each topic on unless switched off.

#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "model/DebugLog.h"

namespace keelbar::testing {

class FakeDebugLog : public DebugLog {
  public:
    bool enabled(DebugTopic topic) const override { return !off.contains(topic); }
    void write(DebugTopic, const std::string& line) override {
        const std::lock_guard guard(mutex_);
        lines.push_back(line);
    }
    // Whether a line holds `text`.
    bool told(const std::string& text) {
        const std::lock_guard guard(mutex_);
        for (const std::string& line : lines) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    std::set<DebugTopic> off;
    std::vector<std::string> lines;

  private:
    std::mutex mutex_;
};

}  // namespace keelbar::testing
