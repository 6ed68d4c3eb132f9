/*
 * Returns views of build-time macros without copying, so each must expand to text with static
 * lifetime, such as a literal.
 */
#include "main/ProgramIdentity.h"

namespace keelbar::ProgramIdentity {

std::string_view version() {
    return KEELBAR_VERSION;
}

std::string_view applicationId() {
    return KEELBAR_APP_ID;
}

std::string_view makerDomain() {
    return KEELBAR_MAKER_DOMAIN;
}

std::string_view makerUrl() {
    return KEELBAR_MAKER_URL;
}

}  // namespace keelbar::ProgramIdentity
