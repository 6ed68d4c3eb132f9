#pragma once
// How the bundle gets into the Applications folder.

namespace keelbar {

enum class MoveMethod {
    move,        // rename it there: nothing stays at the old place
    copy,        // copy it there, leaving the original
    privileged,  // copy it there through the administrator's shell command
};

}  // namespace keelbar
