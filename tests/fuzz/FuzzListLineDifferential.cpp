// Compares the hand-written list-line matcher with std::regex on the same pattern. Inputs are
// kept short, since std::regex recurses per character.

#include <cstddef>
#include <cstdint>
#include <regex>
#include <string>

#include "model/VPNList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 256) return 0;
    const std::string line(reinterpret_cast<const char*>(data), size);
    if (line.find('\n') != std::string::npos) return 0;  // lines are cut at line feeds first

    static const std::regex pattern(
        R"re(^\*\s+\(([^)]*)\)\s+([0-9A-Fa-f-]{36})\s[^\n]*?"([^\n]*)"\s+\[[^\]]*\]\s*$)re");
    std::smatch match;
    const bool matched = std::regex_match(line, match, pattern);
    const auto entry = keelbar::VPNList::parseLine(line);
    if (matched != entry.has_value()) __builtin_trap();
    if (!matched) return 0;
    const auto status = keelbar::vpnStatusFromToolWord(match[1].str());
    if (entry->id != match[2].str() || entry->name != match[3].str() ||
        entry->status != status.value_or(keelbar::VPNStatus::invalid)) {
        __builtin_trap();
    }
    return 0;
}
