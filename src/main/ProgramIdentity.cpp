#include "main/ProgramIdentity.h"

namespace keelbar::ProgramIdentity {

std::string_view version() {
    return KEELBAR_VERSION;
}

std::string_view applicationId() {
    return KEELBAR_APP_ID;
}

std::string_view homePage() {
    return KEELBAR_HOMEPAGE;
}

}  // namespace keelbar::ProgramIdentity
