#pragma once
// The modal panels as Qt message boxes: an alert with its buttons in order, the warning for
// an error, and the About box with the version and the maker's credits.

#include "menubar/core/DesktopServices.h"

namespace keelbar {

class QtDialogs : public Dialogs {
  public:
    std::size_t runAlert(const AlertContent& alert) override;
    void showError(const std::string& description) override;
    void showAbout() override;
};

}  // namespace keelbar
