#pragma once
// The program's texts in the user's language through glibc's gettext: the catalogue
// "keelbar" from a locale folder, in UTF-8 whatever the locale's character set.

#include <filesystem>
#include <string>

#include "main/linux/UserLocale.h"
#include "model/Translator.h"

namespace keelbar {

class GettextTranslator : public Translator {
  public:
    static constexpr const char* domain = "keelbar";

    // `localeFolder` holds <language>/LC_MESSAGES/keelbar.mo. The language is the one the
    // process's locale names (LANGUAGE, LC_ALL, LC_MESSAGES, LANG): with `setByProgram` the
    // program must have called setlocale(LC_ALL, "") before the first text, else it stays
    // English; with `setAtFirstText` the first text, or the first system text, sets the
    // user's language (useUserLanguage).
    explicit GettextTranslator(const std::filesystem::path& localeFolder,
                               LocaleSetting setting = LocaleSetting::setByProgram);

    void prepareSystemTexts() const override;

  protected:
    std::string lookup(const char* english) const override;

  private:
    void useLocale() const;

    LocaleSetting setting_;
};

}  // namespace keelbar
