/*
 * Chooses the path from the values passed in, without reading the environment or checking the
 * disk.
 */
#include "tools/scutil-standin/StatePath.h"

#include <string_view>

namespace keelbar::standin::StatePath {

namespace {

constexpr std::string_view fileBelowStateHome = "/keelbar/scutil-standin.state";

// An empty value counts as unset, so it falls through to the next choice.
bool isSet(const char* value) {
    return value != nullptr && *value != '\0';
}

}  // namespace

Resolved resolve(const char* stateFile, const char* stateHome, const char* home) {
    // Taken unchanged, even when relative, unlike the state home below.
    if (isSet(stateFile)) return {stateFile, {}};
    if (isSet(stateHome) && *stateHome == '/') {
        return {std::string(stateHome) + std::string(fileBelowStateHome), {}};
    }
    if (isSet(home))
        return {std::string(home) + "/.local/state" + std::string(fileBelowStateHome), {}};
    return {{}, "cannot place the state file: set KEELBAR_STANDIN_STATE or HOME"};
}

}  // namespace keelbar::standin::StatePath
