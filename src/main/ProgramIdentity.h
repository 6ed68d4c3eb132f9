#pragma once
// What this build of the program is called and who makes it: its executable name, version,
// application identifier (which is also its icon's name) and the maker's web presence.

#include <string_view>

namespace keelbar::ProgramIdentity {

// The name the program is installed and started under.
inline constexpr std::string_view executableName = "keelbar";
inline constexpr std::string_view displayName = "Keelbar";

std::string_view version();
// Reverse-DNS, from the maker's domain: "org.example.Keelbar".
std::string_view applicationId();
std::string_view makerDomain();
std::string_view makerUrl();

}  // namespace keelbar::ProgramIdentity
