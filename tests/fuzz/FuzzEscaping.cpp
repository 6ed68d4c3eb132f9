// Checks the escaping of outside text on any bytes: what the command line writes holds no
// control character (what keeps its lines only its line feeds and tabs) and unescapes to the
// text made valid UTF-8, which is what the program holds of it; every text that unescapes is
// the one escaped form of what it gives; and the tray's form of it holds no control character
// either.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "menubar/core/TrayText.h"
#include "model/Escaping.h"
#include "model/SCUtil.h"
#include "model/UTF8.h"

namespace {

// Whether `text` is well-formed UTF-8 without a C0 or C1 control or DEL, but those `allowed`.
bool freeOfControls(std::string_view text, std::string_view allowed = {}) {
    for (std::size_t at = 0; at < text.size();) {
        const keelbar::UTF8::CodePoint point = keelbar::UTF8::decode(text, at);
        if (!point.wellFormed) return false;
        const bool control = point.value < 0x20 || (point.value >= 0x7F && point.value <= 0x9F);
        if (control && allowed.find(static_cast<char>(point.value)) == std::string_view::npos) {
            return false;
        }
        at += point.length;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string valid(input);
    keelbar::SCUtil::makeValidUTF8(valid);

    const std::string escaped = keelbar::Escaping::escaped(input);
    if (!freeOfControls(escaped)) __builtin_trap();
    if (keelbar::Escaping::unescaped(escaped) != valid) __builtin_trap();
    if (!freeOfControls(keelbar::Escaping::escapedKeepingLines(input), "\t\n")) __builtin_trap();

    if (const auto original = keelbar::Escaping::unescaped(input)) {
        if (keelbar::Escaping::escaped(*original) != input) __builtin_trap();
    }
    if (!freeOfControls(keelbar::trayText(input))) __builtin_trap();
    return 0;
}
