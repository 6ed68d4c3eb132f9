#include "main/linux/UserLocale.h"

#include <clocale>
#include <mutex>

namespace keelbar {

void useUserLocale() {
    // The locale is the process's own state, so whether it was set is too.
    static std::once_flag set;
    std::call_once(set, [] { std::setlocale(LC_ALL, ""); });
}

}  // namespace keelbar
