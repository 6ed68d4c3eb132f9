/*
 * Checks which message language the locale variables select, and when the program can stay in the
 * C locale. Both functions get the variables as a plain value, so the tests neither read nor
 * change the environment of the process. `messageLanguage` also gets a predicate that says which
 * catalogues exist, here `hasCatalogue`, while `staysInTheCLocale` decides from the variables
 * alone.
 */
#include "model/MessageLanguage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace keelbar {
namespace {

struct LanguageCase {
    const char* what;
    // The rows fill this by position: LANGUAGE, LC_ALL, LC_MESSAGES, LANG. An empty string counts
    // as not set.
    LocaleVariables variables;
    std::optional<std::string> expected;
};

// The program has catalogues of German, French and Brazilian Portuguese.
bool hasCatalogue(std::string_view language) {
    // Plain "pt" is absent on purpose: pt_PT finds neither its own catalogue nor one of the bare
    // language, while fr_CA falls back to "fr".
    return language == "de" || language == "fr" || language == "pt_BR";
}

TEST(MessageLanguage, FollowsGettextsOrderOfTheLocaleVariables) {
    const LanguageCase cases[] = {
        {"nothing set", {}, std::nullopt},
        {"LANG alone", {"", "", "", "de_DE.UTF-8"}, "de"},
        {"LC_MESSAGES over LANG", {"", "", "fr_FR.UTF-8", "de_DE.UTF-8"}, "fr"},
        {"LC_ALL over LC_MESSAGES", {"", "de_AT.UTF-8", "fr_FR.UTF-8", ""}, "de"},
        {"LANGUAGE over the locale", {"fr", "", "", "de_DE.UTF-8"}, "fr"},
        {"LANGUAGE's first with a catalogue", {"it:es:de:fr", "", "", "en_GB.UTF-8"}, "de"},
        {"empty entries of LANGUAGE skipped", {"::fr", "", "", "de_DE.UTF-8"}, "fr"},
        {"LANGUAGE without a locale", {"de", "", "", ""}, std::nullopt},
        {"LANGUAGE in the C locale", {"de", "C", "", "fr_FR.UTF-8"}, std::nullopt},
        {"LANGUAGE in the POSIX locale", {"de", "", "", "POSIX"}, std::nullopt},
        {"LANGUAGE in C.UTF-8", {"de", "", "", "C.UTF-8"}, "de"},
        {"an entry C before a language", {"C:de", "", "", "fr_FR.UTF-8"}, std::nullopt},
        {"an entry C after a language", {"fr:C:de", "", "", "de_DE.UTF-8"}, "fr"},
        {"the C locale", {"", "", "C", "de_DE.UTF-8"}, std::nullopt},
        {"C.UTF-8 without LANGUAGE", {"", "", "", "C.UTF-8"}, std::nullopt},
        {"no catalogue of the language", {"", "", "", "it_IT.UTF-8"}, std::nullopt},
        {"English, which needs none", {"en_US:de", "", "", "en_US.UTF-8"}, "de"},
        {"territory kept where it has one", {"pt_BR", "", "", "pt_BR.UTF-8"}, "pt_BR"},
        {"territory dropped where not", {"", "", "", "pt_PT.UTF-8"}, std::nullopt},
        {"language alone for a territory", {"", "", "", "fr_CA.ISO-8859-1"}, "fr"},
        {"modifier left out", {"", "", "", "de_DE.UTF-8@euro"}, "de"},
        {"modifier without a codeset", {"", "", "", "de_DE@euro"}, "de"},
    };
    // With LANGUAGE "it:es:de:fr" and LANG en_GB.UTF-8, the locale is neither C nor POSIX, so the
    // list counts; "it" and "es" have no catalogue and "de" is the answer. With "C:de" the entry C
    // ends the search before "de" is reached.
    for (const auto& c : cases) {
        EXPECT_EQ(messageLanguage(c.variables, hasCatalogue), c.expected) << c.what;
    }
}

struct CLocaleCase {
    const char* what;
    LocaleVariables variables;
    // False does not promise a translation: en_US.UTF-8 gives false too, though `hasCatalogue`
    // above knows no English.
    bool staysInC;
};

// Only where gettext and the C library would give English whatever is installed.
TEST(MessageLanguage, StaysInTheCLocaleWhereNothingIsTranslated) {
    const CLocaleCase cases[] = {
        {"nothing set", {}, true},
        {"C", {"", "", "", "C"}, true},
        {"POSIX", {"", "", "", "POSIX"}, true},
        {"C.UTF-8", {"", "", "", "C.UTF-8"}, true},
        {"C.utf8", {"", "", "", "C.utf8"}, true},
        {"LANGUAGE in C, which gives it no say", {"de", "C", "", ""}, true},
        {"LANGUAGE in C.UTF-8, which does", {"de", "", "", "C.UTF-8"}, false},
        {"LC_ALL C.UTF-8 over a language", {"", "C.UTF-8", "de_DE.UTF-8", "de_DE.UTF-8"}, true},
        {"LC_MESSAGES of a language over LANG C", {"", "", "de_DE.UTF-8", "C.UTF-8"}, false},
        {"a language", {"", "", "", "de_DE.UTF-8"}, false},
        {"English of a country", {"", "", "", "en_US.UTF-8"}, false},
        {"a language whose name starts with C", {"", "", "", "ca_ES.UTF-8"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(staysInTheCLocale(c.variables), c.staysInC) << c.what;
    }
}

}  // namespace
}  // namespace keelbar
