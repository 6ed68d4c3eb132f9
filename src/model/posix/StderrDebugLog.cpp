#include "model/posix/StderrDebugLog.h"

#include <unistd.h>

#include <cstring>

#include "model/Escaping.h"

namespace keelbar {

StderrDebugLog::StderrDebugLog(const char* setting) : on_(asksForLog(setting)) {}

bool StderrDebugLog::asksForLog(const char* setting) {
    return setting != nullptr && *setting != '\0' && std::strcmp(setting, "0") != 0;
}

void StderrDebugLog::write(DebugTopic topic, const std::string& line) {
    if (!on_) return;
    // Its lines name configurations and quote the back end: escaped like every other message.
    const std::string text = std::string("keelbar: debug: ") + debugTopicName(topic) + ": " +
                             Escaping::escaped(line) + '\n';
    // One write a line, so that lines of several threads do not interleave.
    const std::lock_guard guard(mutex_);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t r = ::write(STDERR_FILENO, text.data() + written, text.size() - written);
        if (r <= 0) return;
        written += static_cast<std::size_t>(r);
    }
}

const char* debugTopicName(DebugTopic topic) {
    switch (topic) {
        case DebugTopic::switching:
            return "switching";
        case DebugTopic::networkManager:
            return "networkmanager";
        case DebugTopic::lock:
            return "lock";
        case DebugTopic::notifications:
            return "notifications";
    }
    return "?";
}

}  // namespace keelbar
