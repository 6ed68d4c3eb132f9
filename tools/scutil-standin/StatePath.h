#pragma once
// Where the stand-in keeps its state: $KEELBAR_STANDIN_STATE, else
// $XDG_STATE_HOME/keelbar/scutil-standin.state, with XDG_STATE_HOME defaulting to
// ~/.local/state.

#include <string>

namespace keelbar::standin::StatePath {

struct Resolved {
    std::string path;
    std::string error;  // why no path could be found, when `path` is empty
};

// From the values of KEELBAR_STANDIN_STATE, XDG_STATE_HOME and HOME; null means unset. An
// empty or relative XDG_STATE_HOME is ignored, as the base-directory convention asks.
Resolved resolve(const char* stateFile, const char* stateHome, const char* home);

}  // namespace keelbar::standin::StatePath
