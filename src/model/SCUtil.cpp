#include "model/SCUtil.h"

namespace keelbar::SCUtil {

ToolRun run(ToolRunner& tool, const std::vector<std::string>& arguments) {
    ToolRun result = tool.run(arguments);
    if (result.failure) {
        result.output.clear();
    } else {
        result.output = validUTF8(result.output);
    }
    return result;
}

namespace {

constexpr std::string_view replacement = "\xEF\xBF\xBD";

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed sequence that starts at `at`, or, when it is ill-formed,
// the negated length of its maximal ill-formed subpart (at least one byte).
long sequenceLength(std::string_view bytes, std::size_t at) {
    const auto lead = static_cast<unsigned char>(bytes[at]);
    if (lead < 0x80) return 1;
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return -1;
    }
    for (int i = 1; i < length; ++i) {
        const std::size_t position = at + static_cast<std::size_t>(i);
        if (position >= bytes.size()) return -i;
        const auto byte = static_cast<unsigned char>(bytes[position]);
        const bool inRange = i == 1 ? (byte >= low && byte <= high) : isContinuation(byte);
        if (!inRange) return -i;
    }
    return length;
}

}  // namespace

std::string validUTF8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t clean = 0;  // start of the well-formed run not yet copied
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) < 0x80) {
            ++at;
            continue;
        }
        const long length = sequenceLength(bytes, at);
        if (length > 0) {
            at += static_cast<std::size_t>(length);
            continue;
        }
        text.append(bytes.substr(clean, at - clean));
        text.append(replacement);
        at += static_cast<std::size_t>(-length);
        clean = at;
    }
    text.append(bytes.substr(clean));
    return text;
}

}  // namespace keelbar::SCUtil
