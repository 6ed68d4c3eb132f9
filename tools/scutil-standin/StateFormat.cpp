#include "tools/scutil-standin/StateFormat.h"

#include <array>
#include <charconv>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "tools/scutil-standin/Validation.h"

namespace keelbar::standin::StateFormat {

namespace {

// Uptime seconds beyond any boot; larger values would overflow the whole-second connect time.
constexpr double latestSince = 1e12;

constexpr std::string_view hexDigits = "0123456789ABCDEF";

bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

// Backslashes and control characters become escapes, so every name stays on its line and
// reads back byte for byte.
std::string escaped(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            out += "\\\\";
        } else if (isControl(byte)) {
            out += "\\x";
            out += hexDigits[byte >> 4];
            out += hexDigits[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::optional<std::string> unescaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            out += '\\';
            i += 1;
        } else if (i + 3 < text.size() && text[i + 1] == 'x' && hexValue(text[i + 2]) >= 0 &&
                   hexValue(text[i + 3]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 2]) * 16 + hexValue(text[i + 3]));
            i += 3;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

std::string formatted(double value) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::optional<double> number(std::string_view text, double highest) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    if (!std::isfinite(value) || value < 0 || value > highest) return std::nullopt;
    return value;
}

std::optional<int> integer(std::string_view text) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// Cuts `text` at its first space: the part before it, and the rest after it (none without a
// space).
std::pair<std::string_view, std::optional<std::string_view>> firstWord(std::string_view text) {
    const auto space = text.find(' ');
    if (space == std::string_view::npos) return {text, std::nullopt};
    return {text.substr(0, space), text.substr(space + 1)};
}

std::string quoted(std::string_view text) {
    constexpr std::size_t longest = 40;
    std::string shown;
    for (const char c : text.substr(0, longest)) {
        shown += isControl(static_cast<unsigned char>(c)) ? '?' : c;
    }
    if (text.size() > longest) shown += "...";
    return "\"" + shown + "\"";
}

class Reader {
  public:
    explicit Reader(std::string_view text) : rest_(text) {}

    Parsed parse() {
        if (rest_.empty()) return failure("the file is empty");
        if (auto problem = readHeader()) return failure(*problem);
        bool ended = false;
        while (!rest_.empty()) {
            const std::string_view line = nextLine();
            if (ended) return failure("text after the end line");
            if (auto problem = readLine(line, ended)) return failure(*problem);
        }
        if (!ended) return {std::nullopt, "the file is truncated: its end line is missing"};
        if (!sawDelay_) return {std::nullopt, "the delay line is missing"};
        return {std::move(state_), {}};
    }

  private:
    Parsed failure(const std::string& problem) const {
        return {std::nullopt, "line " + std::to_string(lineNumber_) + ": " + problem};
    }

    std::string_view nextLine() {
        ++lineNumber_;
        const auto end = rest_.find('\n');
        const std::string_view line = rest_.substr(0, end);
        rest_ = end == std::string_view::npos ? std::string_view() : rest_.substr(end + 1);
        return line;
    }

    std::optional<std::string> readHeader() {
        const auto [word, rest] = firstWord(nextLine());
        if (word != header || !rest) return "not a scutil-standin state file (bad header)";
        const auto found = integer(*rest);
        if (!found || *found < 1) return "bad format version " + quoted(*rest);
        if (*found > version) {
            return "written by a newer scutil-standin (format " + std::to_string(*found) +
                   "; this one reads format " + std::to_string(version) + ")";
        }
        return std::nullopt;
    }

    std::optional<std::string> readLine(std::string_view line, bool& ended) {
        for (const char c : line) {
            if (isControl(static_cast<unsigned char>(c))) return "unexpected control character";
        }
        const auto [keyword, rest] = firstWord(line);
        if (keyword == "end" && !rest) {
            ended = true;
            return std::nullopt;
        }
        if (keyword == "delay" && rest) return readDelay(*rest);
        if (keyword == "configuration" && rest) return readConfiguration(*rest);
        return "unknown entry " + quoted(line);
    }

    std::optional<std::string> readDelay(std::string_view text) {
        if (sawDelay_) return "a second delay line";
        const auto delay = number(text, StandinState::maximumDelay);
        if (!delay) return "bad delay " + quoted(text);
        sawDelay_ = true;
        state_.delay = *delay;
        return std::nullopt;
    }

    std::optional<std::string> readConfiguration(std::string_view text) {
        std::array<std::string_view, 5> fields;
        for (auto& field : fields) {
            const auto [word, rest] = firstWord(text);
            if (!rest) return "incomplete configuration line";
            field = word;
            text = *rest;
        }
        const auto& [id, behaviourText, phaseText, sinceText, address] = fields;
        Configuration configuration;
        if (!isServiceID(id)) return "bad identifier " + quoted(id);
        configuration.id = uppercased(id);
        if (!ids_.insert(configuration.id).second) return "duplicate identifier " + quoted(id);
        const auto behaviour = behaviourNamed(behaviourText);
        if (!behaviour) return "unknown behaviour " + quoted(behaviourText);
        configuration.behaviour = *behaviour;
        const auto phase = phaseNamed(phaseText);
        if (!phase) return "unknown phase " + quoted(phaseText);
        configuration.phase = *phase;
        const auto since = number(sinceText, latestSince);
        if (!since) return "bad start time " + quoted(sinceText);
        configuration.since = *since;
        if (!isIPv4Address(address)) return "bad address " + quoted(address);
        configuration.address = std::string(address);
        auto name = unescaped(text);
        if (!name) return "bad escape in the name";
        if (hasLineFeed(*name)) return "the name holds a line feed";
        configuration.name = std::move(*name);
        state_.configurations.push_back(std::move(configuration));
        return std::nullopt;
    }

    std::string_view rest_;
    int lineNumber_ = 0;
    bool sawDelay_ = false;
    std::set<std::string> ids_;
    StandinState state_;
};

}  // namespace

Parsed parse(std::string_view text) {
    return Reader(text).parse();
}

std::string serialise(const StandinState& state) {
    std::string out;
    out += std::string(header) + " " + std::to_string(version) + "\n";
    out += "delay " + formatted(state.delay) + "\n";
    for (const auto& c : state.configurations) {
        out += "configuration " + c.id + " " + std::string(behaviourName(c.behaviour)) + " " +
               std::string(phaseName(c.phase)) + " " + formatted(c.since) + " " + c.address + " " +
               escaped(c.name) + "\n";
    }
    out += "end\n";
    return out;
}

}  // namespace keelbar::standin::StateFormat
