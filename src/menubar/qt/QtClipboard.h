#pragma once
// The clipboard as Qt sets it: the X11 selection owner, or the Wayland selection where the
// program has a window with focus.

#include "menubar/core/DesktopServices.h"

namespace keelbar {

class QtClipboard : public Clipboard {
  public:
    std::optional<std::string> copy(const std::string& text) override;
};

}  // namespace keelbar
