#include "main/linux/UserLocale.h"

#include <clocale>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "model/MessageLanguage.h"

namespace keelbar {

namespace {

// The locale is the process's own state, and so is how much of it was set.
enum class Set { nothing, language, everything };

struct LocaleState {
    std::mutex mutex;
    Set set = Set::nothing;
};

LocaleState& state() {
    static LocaleState state;
    return state;
}

std::string_view variable(const char* name) {
    const char* value = std::getenv(name);
    return value == nullptr ? std::string_view() : std::string_view(value);
}

}  // namespace

void useUserLanguage() {
    LocaleState& locale = state();
    const std::lock_guard held(locale.mutex);
    if (locale.set != Set::nothing) return;
    // In a C locale the texts are the English ones the process already has.
    if (!staysInTheCLocale({variable("LANGUAGE"), variable("LC_ALL"), variable("LC_MESSAGES"),
                            variable("LANG")})) {
        std::setlocale(LC_CTYPE, "");
        std::setlocale(LC_MESSAGES, "");
    }
    locale.set = Set::language;
}

void useUserLocale() {
    LocaleState& locale = state();
    const std::lock_guard held(locale.mutex);
    if (locale.set == Set::everything) return;
    std::setlocale(LC_ALL, "");
    locale.set = Set::everything;
}

}  // namespace keelbar
