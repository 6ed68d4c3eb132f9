#pragma once
// The clipboard through a program of the desktop's that takes the text as its arguments: on
// Wayland, where a program without a focused window cannot set the clipboard itself, wl-copy.

#include <string>

#include "menubar/core/DesktopServices.h"

namespace keelbar {

class ProgramClipboard : public Clipboard {
  public:
    ProgramClipboard(ProgramLauncher& programs, std::string program)
        : programs_(programs), program_(std::move(program)) {}

    // The text follows "--", so that none of it is taken for an option.
    void copy(const std::string& text) override {
        programs_.startDetached({program_, {"--", text}});
    }

  private:
    ProgramLauncher& programs_;
    std::string program_;
};

}  // namespace keelbar
