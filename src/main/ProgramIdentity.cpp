/*
 * Returns values that preprocessor macros fix at compile time; the two back-end macros are
 * numbers, and comparing them with zero makes them flags.
 */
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

std::string_view copyright() {
    return KEELBAR_COPYRIGHT;
}

std::string_view licence() {
    return KEELBAR_LICENCE;
}

BackendOffer backendOffer() {
    return {KEELBAR_OFFERS_NETWORKMANAGER != 0, KEELBAR_OFFERS_STANDIN != 0};
}

}  // namespace keelbar::ProgramIdentity
