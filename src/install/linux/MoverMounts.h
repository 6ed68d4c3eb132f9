#pragma once
// The volume that holds a path on Linux: its read-only flag from statvfs and its root as the
// mount point, listed in /proc/self/mountinfo, that holds the path.

#include <optional>
#include <string>
#include <string_view>

#include "install/MoverTypes.h"

namespace keelbar::MoverMounts {

// The deepest mount point in `mountinfo` (the text of /proc/self/mountinfo) that holds the
// canonical `path`; the later one of two at the same place, since it covers the earlier.
std::optional<std::string> mountPointOf(std::string_view path, std::string_view mountinfo);
// None when `path` cannot be resolved or its file system cannot be asked.
std::optional<MountedVolume> volumeOf(const std::string& path);

}  // namespace keelbar::MoverMounts
