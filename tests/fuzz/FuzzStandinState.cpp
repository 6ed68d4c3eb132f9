// The stand-in's state-file reader takes any file without crashing, and what it accepts
// survives a round trip.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "tools/scutil-standin/StateFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace keelbar::standin;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto parsed = StateFormat::parse(text);
    if (parsed.state.has_value() == !parsed.error.empty()) __builtin_trap();
    if (!parsed.state) return 0;
    const std::string written = StateFormat::serialise(*parsed.state);
    const auto again = StateFormat::parse(written);
    if (!again.state || StateFormat::serialise(*again.state) != written) __builtin_trap();
    return 0;
}
