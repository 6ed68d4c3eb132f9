#include "main/linux/GettextTranslator.h"

#include <libintl.h>

namespace keelbar {

GettextTranslator::GettextTranslator(const std::filesystem::path& localeFolder) {
    ::bindtextdomain(domain, localeFolder.c_str());
    // Otherwise gettext converts to the locale's character set, and a C locale would turn
    // every umlaut into a question mark.
    ::bind_textdomain_codeset(domain, "UTF-8");
}

std::string GettextTranslator::lookup(const char* english) const {
    return ::dgettext(domain, english);
}

}  // namespace keelbar
