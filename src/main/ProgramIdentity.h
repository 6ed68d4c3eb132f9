#pragma once
// What this build of the program is called and who makes it: its executable name, version,
// application identifier (which is also its icon's name), its home page, copyright and
// licence, and the back ends it offers as installed.

#include <string_view>

namespace keelbar::ProgramIdentity {

// The name the program is installed and started under.
inline constexpr std::string_view executableName = "keelbar";
inline constexpr std::string_view displayName = "Keelbar";

std::string_view version();
// Reverse-DNS, from the maker's domain: "app.keelbar.keelbar".
std::string_view applicationId();
// The project's home page, "https://keelbar.app"; empty when the build names none.
std::string_view homePage();
// As the licence file has it: "Copyright (c) 2026 The Keelbar developers".
std::string_view copyright();
// The licence's name: "MIT".
std::string_view licence();

// Which back ends KEELBAR_BACKEND may name where this build is installed.
struct BackendOffer {
    bool networkManager = false;
    // The demo stand-in is installed, and with it the tool back end can be tried.
    bool standin = false;

    bool operator==(const BackendOffer&) const = default;
};
BackendOffer backendOffer();

}  // namespace keelbar::ProgramIdentity
