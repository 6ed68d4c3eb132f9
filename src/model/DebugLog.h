#pragma once
// What the program decided and why, told to maintainers only when they ask for it: the back
// end lost and found again, reads tried again, switches refused, waits for the switch lock,
// time running out, notifications not shown. Nothing is formatted while a topic is off.

#include <string>

namespace keelbar {

enum class DebugTopic {
    // The switching decisions: what was asked, what was done, what was called off.
    switching,
    // The NetworkManager back end: the bus, the load, reads, answers and their absence.
    networkManager,
    // The switch lock: waits, holders, failures.
    lock,
    // The desktop's notifications: those the notification server did not take.
    notifications,
};

class DebugLog {
  public:
    virtual ~DebugLog() = default;
    virtual bool enabled(DebugTopic topic) const = 0;
    // One line, without its line break. May be called from any thread.
    virtual void write(DebugTopic topic, const std::string& line) = 0;

    // Writes the line `say()` makes, only when `topic` is on.
    template <typename Say>
    void note(DebugTopic topic, Say&& say) {
        if (enabled(topic)) write(topic, say());
    }
};

}  // namespace keelbar
