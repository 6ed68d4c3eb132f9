// The list parser takes any output of the tool without crashing, in linear time.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "model/VPNList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view output(reinterpret_cast<const char*>(data), size);
    for (const auto& entry : keelbar::VPNList::parseList(output)) {
        if (entry.id.size() != 36) __builtin_trap();
    }
    return 0;
}
