#pragma once
// The modal panels the menu bar interface shows: an alert with buttons, the standard alert
// for an error, and the About box. Each brings the program to the front first.

#include <cstddef>
#include <string>

#include "menubar/core/AlertContent.h"

namespace keelbar {

class Dialogs {
  public:
    virtual ~Dialogs() = default;
    // Returns the index of the chosen button.
    virtual std::size_t runAlert(const AlertContent& alert) = 0;
    virtual void showError(const std::string& description) = 0;
    virtual void showAbout() = 0;
};

}  // namespace keelbar
