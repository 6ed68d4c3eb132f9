#pragma once
// Which program opens the desktop's network connection settings: the first installed of the
// known settings programs, each with its fixed arguments, and the package to install where
// there is none.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "menubar/core/DesktopServices.h"

namespace keelbar::NetworkSettings {

const std::vector<ProgramInvocation>& candidates();

// The package of the first candidate, the connection editor, which works on every desktop.
inline constexpr const char* editorPackage = "network-manager-gnome";

std::optional<ProgramInvocation> choose(const std::function<bool(const std::string&)>& isInstalled);

}  // namespace keelbar::NetworkSettings
