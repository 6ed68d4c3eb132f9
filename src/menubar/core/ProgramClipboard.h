#pragma once
// The clipboard through a program of the desktop's that takes the text as its arguments: on
// Wayland, where a program without a focused window cannot set the clipboard itself, wl-copy.
// Where that program is missing, the clipboard says so rather than copying nothing.

#include <string>

#include "menubar/core/DesktopServices.h"
#include "model/Translator.h"

namespace keelbar {

class ProgramClipboard : public Clipboard {
  public:
    ProgramClipboard(ProgramLauncher& programs, std::string program, const Translator& translator)
        : programs_(programs), program_(std::move(program)), translator_(translator) {}

    // The text follows "--", so that none of it is taken for an option.
    std::optional<std::string> copy(const std::string& text) override {
        if (programs_.startDetached({program_, {"--", text}})) return std::nullopt;
        // TRANSLATORS: %1 is the program that copies to the clipboard, such as wl-copy.
        return translator_.translate("Copying needs %1, which could not be started.", {program_});
    }

  private:
    ProgramLauncher& programs_;
    std::string program_;
    const Translator& translator_;
};

// The clipboard where the program it needs is not installed.
class MissingProgramClipboard : public Clipboard {
  public:
    MissingProgramClipboard(std::string program, const Translator& translator)
        : program_(std::move(program)), translator_(translator) {}

    std::optional<std::string> copy(const std::string&) override {
        // TRANSLATORS: %1 is the program that copies to the clipboard, such as wl-copy.
        return translator_.translate("Copying needs %1, which is not installed.", {program_});
    }

  private:
    std::string program_;
    const Translator& translator_;
};

}  // namespace keelbar
