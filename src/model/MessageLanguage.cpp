#include "model/MessageLanguage.h"

namespace keelbar {

namespace {

bool isPlainLocale(std::string_view name) {
    return name == "C" || name == "POSIX";
}

// The entry without its character set (".UTF-8") and modifier ("@euro").
std::string_view withoutCodesetAndModifier(std::string_view entry) {
    return entry.substr(0, entry.find_first_of(".@"));
}

// The locale of messages: the first set of LC_ALL, LC_MESSAGES and LANG.
std::string_view localeOf(const LocaleVariables& variables) {
    if (!variables.lcAll.empty()) return variables.lcAll;
    if (!variables.lcMessages.empty()) return variables.lcMessages;
    return variables.lang;
}

}  // namespace

bool staysInTheCLocale(const LocaleVariables& variables) {
    const std::string_view locale = localeOf(variables);
    if (locale.empty() || isPlainLocale(locale)) return true;
    return variables.language.empty() && withoutCodesetAndModifier(locale) == "C";
}

std::optional<std::string> messageLanguage(
    const LocaleVariables& variables, const std::function<bool(std::string_view)>& hasCatalogue) {
    const std::string_view locale = localeOf(variables);
    // gettext gives LANGUAGE no say in the C locale, whose character set may be ASCII alone.
    if (locale.empty() || isPlainLocale(locale)) return std::nullopt;
    std::string_view entries = variables.language.empty() ? locale : variables.language;
    while (!entries.empty()) {
        const std::size_t colon = entries.find(':');
        const std::string_view given = entries.substr(0, colon);
        entries = colon == std::string_view::npos ? std::string_view() : entries.substr(colon + 1);
        // An entry C asks for the English texts themselves.
        if (isPlainLocale(given)) return std::nullopt;
        const std::string_view entry = withoutCodesetAndModifier(given);
        if (entry.empty()) continue;
        if (hasCatalogue(entry)) return std::string(entry);
        const std::string_view alone = entry.substr(0, entry.find('_'));
        if (alone.size() < entry.size() && hasCatalogue(alone)) return std::string(alone);
    }
    return std::nullopt;
}

}  // namespace keelbar
