#include "tools/scutil-standin/ToolStatus.h"

namespace keelbar::standin {

std::string_view statusWord(ToolStatus status) {
    switch (status) {
        case ToolStatus::connected:
            return "Connected";
        case ToolStatus::connecting:
            return "Connecting";
        case ToolStatus::disconnecting:
            return "Disconnecting";
        case ToolStatus::disconnected:
            return "Disconnected";
        case ToolStatus::invalid:
            break;
    }
    return "Invalid";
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
        case ToolStatus::invalid:
            break;
    }
    return -1;
}

}  // namespace keelbar::standin
