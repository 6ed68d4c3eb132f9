#pragma once
// Which language the program's texts come out in, decided as gettext decides it from the
// environment, so that the toolkit's own texts (Qt's standard buttons, the names of keys in
// shortcuts) can follow the same language and a window never mixes two.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace keelbar {

// The environment's locale variables; an unset one is empty.
struct LocaleVariables {
    std::string_view language;    // LANGUAGE: languages by preference, separated by colons
    std::string_view lcAll;       // LC_ALL
    std::string_view lcMessages;  // LC_MESSAGES
    std::string_view lang;        // LANG
};

// The first language `hasCatalogue` says the program has a catalogue of, looked for as
// gettext does: the locale is the first set of LC_ALL, LC_MESSAGES and LANG; unless it is C or
// POSIX (or none is set), LANGUAGE's entries are tried in order, else the locale itself. An
// entry such as de_AT.UTF-8 is tried as de_AT, then as de; its character set and modifier are
// left out, as no catalogue names one. None (the texts stay English) where the locale is C,
// where an entry C or POSIX comes before any language that has a catalogue, or where none has.
std::optional<std::string> messageLanguage(
    const LocaleVariables& variables, const std::function<bool(std::string_view)>& hasCatalogue);

// Whether gettext, and the C library for its own messages, give every text in English
// whatever catalogues are installed: the locale named (as above) is none, C or POSIX, or C
// with a character set (C.UTF-8) while LANGUAGE is empty. No catalogue is made for C, so
// setting such a locale would read its files for nothing.
bool staysInTheCLocale(const LocaleVariables& variables);

}  // namespace keelbar
