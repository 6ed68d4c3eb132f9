/*
 * Writes the autostart entry and reads back whether an entry is switched off. Values pass through
 * up to two layers of escaping: execArgument quotes a path for the Exec key and hands the result
 * to stringValue, which escapes it for the file. The reader is a small line scanner that looks at
 * two keys of the main group and passes over everything else.
 */
#include "menubar/linux/DesktopEntry.h"

#include "menubar/core/IniSyntax.h"

namespace keelbar::DesktopEntry {

using IniSyntax::trimmed;

std::string stringValue(std::string_view text) {
    std::string value;
    for (const char c : text) {
        switch (c) {
            case '\\':
                value += "\\\\";
                break;
            case '\n':
                value += "\\n";
                break;
            case '\t':
                value += "\\t";
                break;
            case '\r':
                value += "\\r";
                break;
            default:
                value += c;
        }
    }
    // Blanks around a value are dropped when an entry is read, so a leading one must be written as
    // \s to survive; blanks further in stay as they are.
    if (!value.empty() && value.front() == ' ') value.replace(0, 1, "\\s");
    return value;
}

std::string execArgument(std::string_view program) {
    // Inside double quotes the Exec rules reserve ", `, $ and \; a literal % is %%.
    std::string quoted = "\"";
    for (const char c : program) {
        // The backslash added here is doubled by stringValue: a $ in the path ends up as \\$ in
        // the file, and a single backslash as four.
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        // A lone % would start a field code such as %f, so a folder named 50% is written 50%%.
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    // The value is then a string value, whose own escapes apply first when it is read.
    return stringValue(quoted);
}

std::string autostartEntry(const AutostartProgram& program, std::string_view iconName) {
    // A name found through PATH is written without quotes; a path is quoted because it may hold
    // blanks or reserved characters. TryExec below is not a command line, so it takes the string
    // escaping alone.
    const std::string exec =
        program.byName ? stringValue(program.program) : execArgument(program.program);
    const std::string comment = program.developmentBuild
                                    ? "Development build of Keelbar, started from its build folder"
                                    : "Switch VPN connections from the system tray";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Keelbar\n"
           "Comment=" +
           comment +
           "\n"
           "Exec=" +
           exec +
           "\n"
           "TryExec=" +
           stringValue(program.program) +
           "\n"
           "Icon=" +
           stringValue(iconName) +
           "\n"
           "Terminal=false\n"
           "X-GNOME-Autostart-enabled=true\n";
}

bool isDisabled(std::string_view text) {
    bool inMainGroup = false;
    bool hidden = false;
    bool autostartEnabled = true;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        // Without a final line feed the rest becomes empty, which ends the loop after the last
        // line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Any other group header turns this off again, so a Hidden key in an action's group
            // does not count.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inMainGroup || equals == std::string_view::npos) continue;
        const std::string_view key = trimmed(line.substr(0, equals));
        const std::string_view value = trimmed(line.substr(equals + 1));
        // The last of several equal keys wins. The two tests differ: only the exact text true
        // hides the entry, while any value but false leaves autostart enabled, as does a missing
        // key.
        if (key == "Hidden") hidden = value == "true";
        if (key == "X-GNOME-Autostart-enabled") autostartEnabled = value != "false";
    }
    return hidden || !autostartEnabled;
}

}  // namespace keelbar::DesktopEntry
