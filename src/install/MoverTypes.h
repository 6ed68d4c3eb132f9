#pragma once
// The values self-installation passes to and from its platform: how a move is made, the
// volume a path is on, a privileged script's outcome, the translocation answers, and alerts.

#include <optional>
#include <string>
#include <vector>

namespace keelbar {

// How the bundle gets into the Applications folder.
enum class MoveMethod {
    move,        // rename it there: nothing stays at the old place
    copy,        // copy it there, leaving the original
    privileged,  // copy it there through the administrator's shell command
};

// What the platform tells about the volume that holds a path; either answer may be missing.
struct MountedVolume {
    std::optional<std::string> root;
    std::optional<bool> readOnly;
};

// The result of running a script with administrator privileges.
struct ScriptOutcome {
    enum class Kind { notMade, succeeded, failed };
    Kind kind = Kind::notMade;
    std::optional<std::string> errorMessage;  // the runner's message when it failed, if it gave one
};

// The answers of the system's translocation query for the bundle, asked in this order; a step
// that was not reached keeps its false or empty value.
struct TranslocationAnswers {
    bool libraryOpened = false;
    bool functionsFound = false;  // both query functions, looked up before either is called
    bool queryWorked = false;
    bool translocated = false;
    std::optional<std::string> originalPath;
};

// The texts and buttons of one modal alert of the self-installation, in the order the buttons
// are added; the first one is the default.
struct MoverAlert {
    std::string message;
    std::string informative;
    std::vector<std::string> buttons;
    bool warning = false;

    bool operator==(const MoverAlert&) const = default;
};

}  // namespace keelbar
