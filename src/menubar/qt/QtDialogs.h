#pragma once
// The modal panels as Qt message boxes: an alert with its buttons in order, the warning for
// an error, and the About box with the name, version, licence and home page.

#include "menubar/core/DesktopServices.h"
#include "model/Translator.h"

class QString;

namespace keelbar {

class QtDialogs : public Dialogs {
  public:
    // `translator` words the panels' own texts.
    explicit QtDialogs(const Translator& translator) : translator_(translator) {}

    std::size_t runAlert(const AlertContent& alert) override;
    void showError(const std::string& description) override;
    void showAbout() override;

  private:
    // The translation of `english` made safe for rich text, its %1, %2, … left to be filled.
    QString richText(const char* english) const;

    const Translator& translator_;
};

}  // namespace keelbar
