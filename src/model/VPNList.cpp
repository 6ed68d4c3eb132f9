#include "model/VPNList.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "model/VPNBackend.h"

namespace keelbar::VPNList {

// The patterns are matched by hand, in one linear pass each, with exactly the semantics of
// the regular expressions they stand for: `\s` is one of space, \t, \n, \v, \f, \r;
// quantifiers are greedy unless marked lazy. Only a line feed ends a line: a name may hold a
// carriage return, which the tool writes as it is.
//
// List line:   ^\*\s+\(([^)]*)\)\s+([0-9A-Fa-f-]{36})\s[^\n]*?"([^\n]*)"\s+\[[^\]]*\]\s*$
// Address:     IPv4 : <dictionary> \{\s*Addresses : <array> \{\s*0 : ([0-9.]+)
// Connect time: ConnectTime : (\d+)

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Advances past a run of whitespace; returns how many characters it skipped.
std::size_t skipSpace(std::string_view text, std::size_t& at) {
    const std::size_t start = at;
    while (at < text.size() && isSpace(text[at])) ++at;
    return at - start;
}

bool consume(std::string_view text, std::size_t& at, std::string_view literal) {
    if (text.substr(at, literal.size()) != literal) return false;
    at += literal.size();
    return true;
}

constexpr std::size_t identifierLength = 36;

}  // namespace

std::optional<Entry> parseLine(std::string_view line) {
    std::size_t at = 0;
    if (!consume(line, at, "*") || skipSpace(line, at) == 0 || !consume(line, at, "(")) {
        return std::nullopt;
    }
    const std::size_t close = line.find(')', at);
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view word = line.substr(at, close - at);
    at = close + 1;
    if (skipSpace(line, at) == 0 || line.size() - at < identifierLength) return std::nullopt;
    const std::string_view id = line.substr(at, identifierLength);
    if (!isServiceID(id)) return std::nullopt;
    at += identifierLength;
    if (at >= line.size() || !isSpace(line[at])) return std::nullopt;
    ++at;

    // The lazy `[^\n]*?` stops at the first quote; neither it nor the name may cross a \n.
    const std::size_t lineBreak = std::min(line.find('\n', at), line.size());
    const std::size_t open = line.find('"', at);
    if (open == std::string_view::npos || open >= lineBreak) return std::nullopt;

    // The tail `"\s+\[[^\]]*\]\s*$`: the last non-space character closes the bracket, which
    // opens at some `[` after the previous `]`. The greedy name ends at the quote of the
    // rightmost such `[` that whitespace separates from a quote.
    std::size_t end = line.size();
    while (end > 0 && isSpace(line[end - 1])) --end;
    if (end == 0 || line[end - 1] != ']') return std::nullopt;
    for (std::size_t bracketOpen = end - 1; bracketOpen > 0;) {
        --bracketOpen;
        if (line[bracketOpen] == ']') break;
        if (line[bracketOpen] != '[') continue;
        std::size_t gap = bracketOpen;
        while (gap > 0 && isSpace(line[gap - 1])) --gap;
        if (gap == bracketOpen || gap == 0) continue;
        const std::size_t quote = gap - 1;
        if (quote <= open) break;
        bracketOpen = gap;
        if (line[quote] != '"' || quote >= lineBreak) continue;
        const auto status = vpnStatusFromToolWord(word);
        return Entry{id, line.substr(open + 1, quote - open - 1),
                     status.value_or(VPNStatus::invalid)};
    }
    return std::nullopt;
}

std::vector<Entry> parseList(std::string_view output) {
    std::vector<Entry> entries;
    Entries lines(output);
    while (const auto entry = lines.next()) entries.push_back(*entry);
    return entries;
}

std::optional<std::string> parseAddress(std::string_view output) {
    constexpr std::string_view dictionary = "IPv4 : <dictionary> {";
    for (std::size_t found = output.find(dictionary); found != std::string_view::npos;
         found = output.find(dictionary, found + 1)) {
        std::size_t at = found + dictionary.size();
        skipSpace(output, at);
        if (!consume(output, at, "Addresses : <array> {")) continue;
        skipSpace(output, at);
        if (!consume(output, at, "0 : ")) continue;
        const std::size_t start = at;
        while (at < output.size() && (isDigit(output[at]) || output[at] == '.')) ++at;
        if (at > start) return std::string(output.substr(start, at - start));
    }
    return std::nullopt;
}

std::optional<double> parseConnectTime(std::string_view output) {
    constexpr std::string_view label = "ConnectTime : ";
    for (std::size_t found = output.find(label); found != std::string_view::npos;
         found = output.find(label, found + 1)) {
        const std::size_t start = found + label.size();
        std::size_t at = start;
        while (at < output.size() && isDigit(output[at])) ++at;
        if (at == start) continue;
        // Digits alone, so the C library's strtod reads them as from_chars would, rounded to
        // the nearest double; from_chars for a double would need libm in every process.
        const std::string digits(output.substr(start, at - start));
        const double seconds = std::strtod(digits.c_str(), nullptr);
        if (!std::isfinite(seconds)) return std::nullopt;
        return seconds;
    }
    return std::nullopt;
}

}  // namespace keelbar::VPNList
