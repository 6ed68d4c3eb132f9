#pragma once
// What the platform tells about the volume that holds a path; either answer may be missing.

#include <optional>
#include <string>

namespace keelbar {

struct MountedVolume {
    std::optional<std::string> root;
    std::optional<bool> readOnly;
};

}  // namespace keelbar
