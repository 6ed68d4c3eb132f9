// The status parsers take any output of the tool without crashing.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/VPNList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view output(reinterpret_cast<const char*>(data), size);
    if (const auto address = keelbar::VPNList::parseAddress(output)) {
        // An address that is present must hold at least one character, so the parser has to answer
        // with no value instead of an empty string.
        if (address->empty() || address->find_first_not_of("0123456789.") != std::string::npos) {
            __builtin_trap();
        }
    }
    if (const auto seconds = keelbar::VPNList::parseConnectTime(output)) {
        // NaN < 0 is false, so the sign test alone would let NaN through.
        if (!std::isfinite(*seconds) || *seconds < 0) __builtin_trap();
    }
    return 0;
}
