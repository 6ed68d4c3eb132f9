#pragma once
// The program's texts in the user's language through glibc's gettext: the catalogue
// "keelbar" from a locale folder, in UTF-8 whatever the locale's character set.

#include <filesystem>

#include "model/Translator.h"

namespace keelbar {

class GettextTranslator : public Translator {
  public:
    static constexpr const char* domain = "keelbar";

    // `localeFolder` holds <language>/LC_MESSAGES/keelbar.mo. The language is the one the
    // process's locale names (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), so the program must have
    // called setlocale(LC_ALL, "") before the first text; without a locale it stays English.
    explicit GettextTranslator(const std::filesystem::path& localeFolder);

  protected:
    std::string lookup(const char* english) const override;
};

}  // namespace keelbar
