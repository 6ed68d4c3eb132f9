# Who makes this build: the maker's web domain, from which the reverse-DNS application
# identifier is derived, the project's home page and the developers' name. The identifier
# names the launcher entry, the icons, the AppStream component and the name on the session
# bus, so that builds of different makers can be installed side by side.
set(KEELBAR_MAKER_DOMAIN "keelbar.app" CACHE STRING
    "The maker's web domain, from which the application identifier is derived")
set(KEELBAR_HOMEPAGE "https://${KEELBAR_MAKER_DOMAIN}" CACHE STRING
    "The project's home page, shown in the About box and the metainfo; empty for none")
set(KEELBAR_DEVELOPER_NAME "Keelbar Developers" CACHE STRING
    "Who develops this build, as the metainfo names them")

string(TOLOWER "${KEELBAR_MAKER_DOMAIN}" keelbar_domain)
if(NOT keelbar_domain MATCHES "^[a-z0-9]([a-z0-9-]*[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)+$")
    message(FATAL_ERROR
        "KEELBAR_MAKER_DOMAIN must be a domain name such as keelbar.app, got '${KEELBAR_MAKER_DOMAIN}'")
endif()
if(NOT KEELBAR_HOMEPAGE STREQUAL "" AND NOT KEELBAR_HOMEPAGE MATCHES "^https?://[^ \"<>&]+$")
    message(FATAL_ERROR "KEELBAR_HOMEPAGE must be an http or https address or empty, got '${KEELBAR_HOMEPAGE}'")
endif()
if(KEELBAR_DEVELOPER_NAME STREQUAL "" OR KEELBAR_DEVELOPER_NAME MATCHES "[<>&]")
    message(FATAL_ERROR "KEELBAR_DEVELOPER_NAME must be a name without '<', '>' or '&', got '${KEELBAR_DEVELOPER_NAME}'")
endif()

# keelbar.app gives app.keelbar.keelbar: the domain reversed, then the program's name. The
# identifier is all in lower case, as AppStream recommends; the parts may hold neither
# hyphens nor a leading digit (D-Bus and AppStream rules), so those become underscores.
string(REPLACE "." ";" keelbar_domain_parts "${keelbar_domain}")
list(REVERSE keelbar_domain_parts)
set(keelbar_id_parts "")
foreach(part IN LISTS keelbar_domain_parts)
    string(REPLACE "-" "_" part "${part}")
    if(part MATCHES "^[0-9]")
        string(PREPEND part "_")
    endif()
    list(APPEND keelbar_id_parts "${part}")
endforeach()
list(JOIN keelbar_id_parts "." keelbar_id_prefix)
set(KEELBAR_APP_ID "${keelbar_id_prefix}.keelbar")
message(STATUS "Keelbar application identifier: ${KEELBAR_APP_ID}")

# The metainfo names the home page only when there is one.
if(KEELBAR_HOMEPAGE STREQUAL "")
    set(KEELBAR_METAINFO_HOMEPAGE "")
else()
    set(KEELBAR_METAINFO_HOMEPAGE "\n  <url type=\"homepage\">${KEELBAR_HOMEPAGE}</url>")
endif()

# What --version says of the copyright and the licence, read from the licence file itself so
# that the two never differ: its first line names the licence ("MIT License"), a later one
# the holders ("Copyright (c) 2026 The Keelbar developers").
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" keelbar_licence_title LIMIT_COUNT 1)
string(REGEX REPLACE " License$" "" KEELBAR_LICENCE "${keelbar_licence_title}")
file(STRINGS "${PROJECT_SOURCE_DIR}/LICENSE" KEELBAR_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT KEELBAR_LICENCE OR NOT KEELBAR_COPYRIGHT)
    message(FATAL_ERROR "LICENSE must open with the licence's name and hold a Copyright line")
endif()
