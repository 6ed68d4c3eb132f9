#pragma once
// The one way Keelbar writes text that came from outside (a configuration's name, a back end's
// reason, another process's reply) to standard output, standard error or a terminal: every
// character that could split a field or a line, or that a terminal would obey, shown as a
// visible escape, so that such text is only ever data.
//
// The rule, on text read as UTF-8:
//   - tab, line feed and carriage return become \t, \n and \r, and a backslash \\ (two);
//   - every other C0 control (U+0000 to U+001F), DEL (U+007F) and every C1 control (U+0080 to
//     U+009F, which UTF-8 writes as the two bytes C2 80 to C2 9F) becomes \xHH, HH the code
//     point in two lower-case hexadecimal digits;
//   - a byte that is not part of well-formed UTF-8 becomes U+FFFD, as the tool's output reader
//     repairs it (`SCUtil::makeValidUTF8`);
//   - every other character stays byte for byte.
// So a text without such characters is written exactly as it is, and \xHH always stands for
// the character U+00HH, never for a lone byte.

#include <optional>
#include <string>
#include <string_view>

namespace keelbar::Escaping {

// `text` written by the rule: a single line, free of control characters.
std::string escaped(std::string_view text);

// The same, but keeping the line feeds and tabs of a message meant to be read on several lines;
// a carriage return, which would overwrite what the line showed, is still escaped.
std::string escapedKeepingLines(std::string_view text);

// The text that `escaped` wrote `text` from; none where `text` is not something `escaped`
// writes (an unknown or incomplete escape, a control character, ill-formed UTF-8).
std::optional<std::string> unescaped(std::string_view text);

}  // namespace keelbar::Escaping
