#include "main/linux/GettextTranslator.h"

#include <libintl.h>

#include <cerrno>

namespace keelbar {

GettextTranslator::GettextTranslator(const std::filesystem::path& localeFolder,
                                     LocaleSetting setting)
    : setting_(setting) {
    // Neither call reads a file: the catalogue is opened at the first text.
    ::bindtextdomain(domain, localeFolder.c_str());
    // Otherwise gettext converts to the locale's character set, and a C locale would turn
    // every umlaut into a question mark.
    ::bind_textdomain_codeset(domain, "UTF-8");
}

void GettextTranslator::prepareSystemTexts() const {
    const int error = errno;
    useLocale();
    errno = error;
}

std::string GettextTranslator::lookup(const char* english) const {
    useLocale();
    return ::dgettext(domain, english);
}

void GettextTranslator::useLocale() const {
    if (setting_ == LocaleSetting::setAtFirstText) useUserLanguage();
}

}  // namespace keelbar
