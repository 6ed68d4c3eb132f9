# Who makes this build: the maker's web domain and address, shown in the About box, and the
# reverse-DNS application identifier derived from the domain. The identifier names the
# launcher entry, the icons and the AppStream component, so that builds of different makers
# can be installed side by side.
set(KEELBAR_MAKER_DOMAIN "example.org" CACHE STRING
    "The maker's web domain, shown in the About box after \"Developed by \"")
set(KEELBAR_MAKER_URL "https://${KEELBAR_MAKER_DOMAIN}" CACHE STRING
    "The maker's web address, which the About box's credits link to")
set(KEELBAR_MAINTAINER "Keelbar maintainers <keelbar@${KEELBAR_MAKER_DOMAIN}>" CACHE STRING
    "The package's maintainer, as \"Name <address>\"")

string(TOLOWER "${KEELBAR_MAKER_DOMAIN}" keelbar_domain)
if(NOT keelbar_domain MATCHES "^[a-z0-9]([a-z0-9-]*[a-z0-9])?(\\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)+$")
    message(FATAL_ERROR
        "KEELBAR_MAKER_DOMAIN must be a domain name such as example.org, got '${KEELBAR_MAKER_DOMAIN}'")
endif()
if(NOT KEELBAR_MAKER_URL MATCHES "^https?://[^ \"<>]+$")
    message(FATAL_ERROR "KEELBAR_MAKER_URL must be an http or https address, got '${KEELBAR_MAKER_URL}'")
endif()

# example.org gives org.example.Keelbar. The parts of an identifier may hold neither hyphens
# nor a leading digit (D-Bus and AppStream rules), so those become underscores.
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
set(KEELBAR_APP_ID "${keelbar_id_prefix}.Keelbar")
message(STATUS "Keelbar application identifier: ${KEELBAR_APP_ID}")

set(KEELBAR_HOME_PAGE "" CACHE STRING
    "The program's home page, which --help names; empty for none")
if(KEELBAR_HOME_PAGE AND NOT KEELBAR_HOME_PAGE MATCHES "^https?://[^ \"<>]+$")
    message(FATAL_ERROR "KEELBAR_HOME_PAGE must be an http or https address, got '${KEELBAR_HOME_PAGE}'")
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
