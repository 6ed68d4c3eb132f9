/*
 * Reads, checks and writes the state file's lines, working on views into the text and not on
 * copies. Reader goes through every line in order and hands a configuration to the visitor as soon
 * as its line passes, so a visitor may have seen some before an error is reported. find stops once
 * it has one configuration and the delay, and returns none at any trouble, which leaves the
 * explanation to a full read. The append functions check nothing themselves: those that take text
 * from the file rely on readFields having accepted it.
 */
#include "tools/scutil-standin/StateLines.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "tools/scutil-standin/IdentifierSet.h"
#include "tools/scutil-standin/StateFormat.h"
#include "tools/scutil-standin/Validation.h"

namespace keelbar::standin::StateLines {

namespace {

// Uptime seconds beyond any boot; larger values would overflow the whole-second connect time.
constexpr double latestSince = 1e12;

constexpr std::string_view hexDigits = "0123456789ABCDEF";
constexpr std::string_view configurationKeyword = "configuration ";
constexpr std::string_view delayKeyword = "delay ";
// The end line with the line feed before it.
constexpr std::string_view endAfterLineFeed = "\nend";
constexpr std::size_t idLength = 36;
// The shortest configuration line, its line feed included, to size the table of identifiers.
constexpr std::size_t shortestConfigurationLine = 77;

// Bytes from 0x80 up do not count as control characters, so UTF-8 names pass. The parameter is
// unsigned because a signed char would make those bytes negative and thus below 0x20.
bool isControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

constexpr std::uint64_t everyByte = 0x0101010101010101u;
constexpr std::uint64_t highBits = 0x8080808080808080u;

// Whether any byte of the word is below `limit` (at most 0x80), eight bytes at a time.
constexpr bool hasByteBelow(std::uint64_t word, std::uint64_t limit) {
    // A byte below the limit borrows and gets its high bit set: 0x1F - 0x20 gives 0xFF, while 0x20
    // - 0x20 gives 0. `~word` rules out bytes that had the high bit before, such as 0xC3. A borrow
    // can wrongly mark the next byte, but only when a lower byte was truly below the limit, so the
    // yes or no is still right.
    return ((word - everyByte * limit) & ~word & highBits) != 0;
}

bool hasControl(std::string_view line) {
    std::size_t i = 0;
    for (; i + 8 <= line.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, line.data() + i, sizeof word);
        // The exclusive or turns a 0x7F byte into zero, the one value below 1, so the same test
        // finds it.
        if (hasByteBelow(word, 0x20) || hasByteBelow(word ^ (everyByte * 0x7F), 1)) return true;
    }
    // Up to seven bytes are left over; reading them as a word would run past the line.
    for (; i < line.size(); ++i) {
        if (isControl(static_cast<unsigned char>(line[i]))) return true;
    }
    return false;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

char upper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// What is wrong with an escaped name, if anything; a bad escape anywhere is named before a
// line feed.
std::optional<std::string> nameProblem(std::string_view text) {
    bool lineFeed = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') continue;
        // Both backslashes are passed over together, so in `\\x0A` the second one does not begin
        // an escape and the name holds a backslash followed by x0A.
        if (i + 1 < text.size() && text[i + 1] == '\\') {
            i += 1;
        } else if (i + 3 < text.size() && text[i + 1] == 'x' && hexValue(text[i + 2]) >= 0 &&
                   hexValue(text[i + 3]) >= 0) {
            // `\x0A` gives 0 * 16 + 10, a line feed. It has to be looked for in its escaped form,
            // since a raw one would already have ended the line.
            lineFeed = lineFeed || hexValue(text[i + 2]) * 16 + hexValue(text[i + 3]) == '\n';
            i += 3;
        } else {
            return "bad escape in the name";
        }
    }
    if (lineFeed) return "the name holds a line feed";
    return std::nullopt;
}

// Writes the shortest text that reads back as the same double, so writing a line again does not
// shift its start time.
std::string formatted(double value) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return std::string(buffer.data(), result.ptr);
}

std::optional<double> number(std::string_view text, double highest) {
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must take up the whole text: `1.5x` and an empty field are both refused.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    // from_chars also accepts `inf` and `nan`, and a NaN would pass both range comparisons, so
    // finiteness is tested by itself.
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
    // No space gives no rest, while a space at the very end gives an empty one. Callers use the
    // difference: `end` is the end line and `end ` is not.
    if (space == std::string_view::npos) return {text, std::nullopt};
    return {text.substr(0, space), text.substr(space + 1)};
}

std::string quoted(std::string_view text) {
    constexpr std::size_t longest = 40;
    std::string shown;
    for (const char c : text.substr(0, longest)) {
        // Control characters are shown as question marks, so text from a damaged file cannot break
        // up the message.
        shown += isControl(static_cast<unsigned char>(c)) ? '?' : c;
    }
    if (text.size() > longest) shown += "...";
    return "\"" + shown + "\"";
}

// Takes the first line off `rest`: the text before its line feed.
std::string_view takeLine(std::string_view& rest) {
    const auto end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // Without a line feed the rest becomes empty, so a last line that lacks one is still read. A
    // final line feed leaves an empty rest as well and adds no blank line.
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return line;
}

std::optional<std::string> headerProblem(std::string_view line) {
    const auto [word, rest] = firstWord(line);
    if (word != StateFormat::header || !rest) return "not a scutil-standin state file (bad header)";
    const auto found = integer(*rest);
    if (!found || *found < 1) return "bad format version " + quoted(*rest);
    // A higher version gets its own message, so a file from a newer tool is not reported as a bad
    // one.
    if (*found > StateFormat::version) {
        return "written by a newer scutil-standin (format " + std::to_string(*found) +
               "; this one reads format " + std::to_string(StateFormat::version) + ")";
    }
    return std::nullopt;
}

std::optional<double> delayOf(std::string_view text) {
    return number(text, StandinState::maximumDelay);
}

// Reads the fields of a configuration line after its keyword, its identifier compared with
// those of `seen` unless that is null.
std::optional<std::string> readFields(std::string_view text, ConfigurationText& read,
                                      IdentifierSet* seen) {
    std::array<std::string_view, 5> fields;
    for (auto& field : fields) {
        const auto [word, rest] = firstWord(text);
        if (!rest) return "incomplete configuration line";
        field = word;
        text = *rest;
    }
    const auto& [id, behaviourText, phaseText, sinceText, address] = fields;
    // This must come before insert, which reads 36 characters without checking the length.
    if (!isServiceID(id)) return "bad identifier " + quoted(id);
    if (seen && !seen->insert(id)) return "duplicate identifier " + quoted(id);
    read.id = id;
    const auto behaviour = behaviourNamed(behaviourText);
    if (!behaviour) return "unknown behaviour " + quoted(behaviourText);
    read.behaviour = *behaviour;
    const auto phase = phaseNamed(phaseText);
    if (!phase) return "unknown phase " + quoted(phaseText);
    read.phase = *phase;
    const auto since = number(sinceText, latestSince);
    if (!since) return "bad start time " + quoted(sinceText);
    read.since = *since;
    if (!isIPv4Address(address)) return "bad address " + quoted(address);
    read.address = address;
    // The escapes must be checked before the name is kept, because appendName decodes them without
    // looking for the end of the text.
    if (auto problem = nameProblem(text)) return problem;
    read.name = text;
    return std::nullopt;
}

// The value of the first delay line, found before the lines are read in order; a file without
// one, or with a bad one, is reported when its lines are read.
double delayAhead(std::string_view rest) {
    while (!rest.empty()) {
        const std::string_view line = takeLine(rest);
        if (line.starts_with(delayKeyword)) {
            return delayOf(line.substr(delayKeyword.size())).value_or(0);
        }
    }
    return 0;
}

class Reader {
  public:
    // The visitor is held by reference and the text by view, so both must outlive the reader. A
    // text of 7700 bytes makes room for 100 identifiers.
    Reader(std::string_view text, const Visitor& visit)
        : rest_(text), visit_(visit), ids_(text, text.size() / shortestConfigurationLine) {}

    Reading read() {
        if (rest_.empty()) return failure("the file is empty");
        if (auto problem = headerProblem(nextLine())) return failure(*problem);
        // The visitor gets the delay with every configuration, even when the delay line stands
        // below them, so it has to be known before the first visit.
        delay_ = delayAhead(rest_);
        bool ended = false;
        while (!rest_.empty()) {
            const std::string_view line = nextLine();
            // A single line feed after `end` leaves nothing to read and is accepted; a blank line
            // after it is already too much.
            if (ended) return failure("text after the end line");
            if (auto problem = readLine(line, ended)) return failure(*problem);
        }
        // What is missing belongs to no particular line, so these two messages carry no line
        // number.
        if (!ended) return {"the file is truncated: its end line is missing", 0};
        if (!sawDelay_) return {"the delay line is missing", 0};
        return {{}, delay_};
    }

  private:
    Reading failure(const std::string& problem) const {
        return {"line " + std::to_string(lineNumber_) + ": " + problem, 0};
    }

    std::string_view nextLine() {
        ++lineNumber_;
        return takeLine(rest_);
    }

    std::optional<std::string> readLine(std::string_view line, bool& ended) {
        // The whole line is tested before it is cut up, so no field can hold a raw control
        // character. A name carries them as escapes.
        if (hasControl(line)) return "unexpected control character";
        const auto [keyword, rest] = firstWord(line);
        if (keyword == "end" && !rest) {
            ended = true;
            return std::nullopt;
        }
        if (keyword == "delay" && rest) return readDelay(*rest);
        if (keyword == "configuration" && rest) return readConfiguration(line, *rest);
        return "unknown entry " + quoted(line);
    }

    std::optional<std::string> readDelay(std::string_view text) {
        if (sawDelay_) return "a second delay line";
        // The value is checked but not stored, since delayAhead has already taken it from this
        // same first delay line.
        if (!delayOf(text)) return "bad delay " + quoted(text);
        sawDelay_ = true;
        return std::nullopt;
    }

    std::optional<std::string> readConfiguration(std::string_view line, std::string_view text) {
        ConfigurationText read;
        read.line = line;
        if (auto problem = readFields(text, read, &ids_)) return problem;
        // Reached only when every field has passed, so visitors never get a half-read
        // configuration.
        visit_(read, delay_);
        return std::nullopt;
    }

    std::string_view rest_;
    const Visitor& visit_;
    int lineNumber_ = 0;
    bool sawDelay_ = false;
    double delay_ = 0;
    IdentifierSet ids_;
};

// Whether a line that starts with the configuration keyword has the identifier `id`.
bool hasID(std::string_view line, std::string_view id) {
    constexpr std::size_t at = configurationKeyword.size();
    // The keyword takes 14 characters and the identifier 36, so the line needs at least 51 for the
    // space at position 50 to exist. That space keeps a longer word from matching by its first 36
    // characters.
    return line.size() > at + idLength && line[at + idLength] == ' ' &&
           sameID(line.substr(at, idLength), id);
}

// Whether the last line, after one final line feed, is the end line.
bool endsWithEndLine(std::string_view text) {
    // Looking at the end alone shows whether the file was cut short, without reading the lines
    // between.
    if (text.ends_with('\n')) text.remove_suffix(1);
    return text.ends_with(endAfterLineFeed);
}

}  // namespace

Reading read(std::string_view text, const Visitor& visit) {
    return Reader(text, visit).read();
}

std::optional<Found> find(std::string_view text, std::string_view id) {
    if (id.size() != idLength || !endsWithEndLine(text)) return std::nullopt;
    std::string_view rest = text;
    if (headerProblem(takeLine(rest))) return std::nullopt;
    std::optional<Found> found;
    std::optional<double> delay;
    std::size_t index = 0;
    // Lines after the point where both are known are not looked at, so an error further down does
    // not prevent an answer.
    while (!rest.empty() && !(found && delay)) {
        const std::string_view line = takeLine(rest);
        if (line.starts_with(configurationKeyword)) {
            if (!found && hasID(line, id)) {
                Found read;
                read.configuration.line = line;
                read.index = index;
                // Without a set of identifiers duplicates go unnoticed here, and the first match
                // in the file is the one returned.
                if (hasControl(line) || readFields(line.substr(configurationKeyword.size()),
                                                   read.configuration, nullptr)) {
                    return std::nullopt;
                }
                found = read;
            }
            // Counts the configuration lines before the match, which gives the same index as the
            // configuration's place in a parsed state.
            ++index;
        } else if (line.starts_with(delayKeyword) && !delay && !hasControl(line)) {
            delay = delayOf(line.substr(delayKeyword.size()));
            if (!delay) return std::nullopt;
        } else {
            // An end line, a second delay line or an unknown entry stops the search. One of the
            // two values is still unset at that point, so the result is none.
            break;
        }
    }
    if (!found || !delay) return std::nullopt;
    found->delay = *delay;
    return found;
}

bool sameID(std::string_view one, std::string_view other) {
    if (one.size() != other.size()) return false;
    for (std::size_t i = 0; i < one.size(); ++i) {
        if (upper(one[i]) != upper(other[i])) return false;
    }
    return true;
}

Configuration configurationOf(const ConfigurationText& configuration) {
    Configuration made;
    appendServiceID(made.id, configuration.id);
    appendName(made.name, configuration.name);
    made.address = std::string(configuration.address);
    made.behaviour = configuration.behaviour;
    made.phase = configuration.phase;
    made.since = configuration.since;
    return made;
}

void appendName(std::string& out, std::string_view escapedName) {
    // The name must have passed nameProblem, since up to three characters after a backslash are
    // read without a bounds check. `a\x09b` becomes a, a tab and b.
    for (std::size_t i = 0; i < escapedName.size(); ++i) {
        if (escapedName[i] != '\\') {
            out += escapedName[i];
        } else if (escapedName[i + 1] == '\\') {
            out += '\\';
            i += 1;
        } else {
            out +=
                static_cast<char>(hexValue(escapedName[i + 2]) * 16 + hexValue(escapedName[i + 3]));
            i += 3;
        }
    }
}

void appendServiceID(std::string& out, std::string_view id) {
    const std::size_t start = out.size();
    out += id;
    // Of an identifier's characters only the letters have bit 6 set; clearing their bit 5
    // makes them upper case.
    std::size_t i = start;
    for (; i + 8 <= out.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, out.data() + i, sizeof word);
        // For `a`, 0x61, bit 6 moved down one place is 0x20, and clearing that gives 0x41, `A`. A
        // digit such as 0x31 lacks bit 6 and stays as it is. The shift never crosses into a
        // neighbouring byte.
        word &= ~((word & (everyByte * 0x40)) >> 1);
        std::memcpy(out.data() + i, &word, sizeof word);
    }
    // Handles the last four of the 36 characters.
    for (; i < out.size(); ++i) out[i] = upper(out[i]);
}

// The fields must stand in the order in which readFields takes them, with single spaces between
// and the name last.
void appendLine(std::string& out, const Configuration& configuration) {
    out += configurationKeyword;
    out += configuration.id;
    out += ' ';
    out += behaviourName(configuration.behaviour);
    out += ' ';
    out += phaseName(configuration.phase);
    out += ' ';
    out += formatted(configuration.since);
    out += ' ';
    out += configuration.address;
    out += ' ';
    for (const char c : configuration.name) {
        const auto byte = static_cast<unsigned char>(c);
        // A backslash is doubled so that it is not read back as the start of an escape. A tab,
        // 0x09, becomes `\x09` from its upper and lower four bits.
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
    out += '\n';
}

void appendLine(std::string& out, const ConfigurationText& configuration, Phase phase,
                double since) {
    out += configurationKeyword;
    appendServiceID(out, configuration.id);
    out += ' ';
    out += behaviourName(configuration.behaviour);
    out += ' ';
    out += phaseName(phase);
    out += ' ';
    out += formatted(since);
    out += ' ';
    out += configuration.address;
    out += ' ';
    // The name is still in its escaped form from the file, so it is copied as it is; escaping it
    // again would double its backslashes.
    out += configuration.name;
    out += '\n';
}

}  // namespace keelbar::standin::StateLines
