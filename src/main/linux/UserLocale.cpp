#include "main/linux/UserLocale.h"

#include <clocale>
#include <mutex>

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

}  // namespace

void useUserLanguage() {
    LocaleState& locale = state();
    const std::lock_guard held(locale.mutex);
    if (locale.set != Set::nothing) return;
    std::setlocale(LC_CTYPE, "");
    std::setlocale(LC_MESSAGES, "");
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
