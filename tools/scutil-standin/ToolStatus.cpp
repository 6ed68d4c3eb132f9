/*
 * Maps a status to its word through a constexpr table and to its number through a switch; both
 * fall back to the invalid result for a value they don't list.
 */
#include "tools/scutil-standin/ToolStatus.h"

#include "tools/scutil-standin/Words.h"

namespace keelbar::standin {

std::string_view statusWord(ToolStatus status) {
    // A value outside the table reads as "Invalid", the first entry.
    static constexpr Words<ToolStatus, 5> words{{{
        {ToolStatus::invalid, "Invalid"},
        {ToolStatus::connected, "Connected"},
        {ToolStatus::connecting, "Connecting"},
        {ToolStatus::disconnecting, "Disconnecting"},
        {ToolStatus::disconnected, "Disconnected"},
    }}};
    return words.of(status);
}

int statusCode(ToolStatus status) {
    switch (status) {
        case ToolStatus::connected:
            return 2;
        case ToolStatus::connecting:
            return 1;
        case ToolStatus::disconnecting:
            return 3;
        case ToolStatus::disconnected:
            return 0;
        // Leaves the switch for the shared -1 below, which also covers values outside the
        // enumeration.
        case ToolStatus::invalid:
            break;
    }
    return -1;
}

}  // namespace keelbar::standin
