#pragma once
// What this build of the program is called and who makes it: its executable name, version,
// application identifier (which is also its icon's name), licence and home page.

#include <string_view>

namespace keelbar::ProgramIdentity {

// The name the program is installed and started under.
inline constexpr std::string_view executableName = "keelbar";
inline constexpr std::string_view displayName = "Keelbar";
// The licence the program is distributed under, by its SPDX identifier.
inline constexpr std::string_view licence = "MIT";

std::string_view version();
// Reverse-DNS, from the maker's domain: "app.keelbar.keelbar".
std::string_view applicationId();
// The project's home page, "https://keelbar.app"; empty when the build names none.
std::string_view homePage();

}  // namespace keelbar::ProgramIdentity
