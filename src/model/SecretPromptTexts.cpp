#include "model/SecretPromptTexts.h"

namespace keelbar {

std::string terminalQuestion(const SecretField& field, const std::string& profileName,
                             const Translator& translator) {
    if (!field.masked && !field.initial.empty()) {
        return translator.translate(
            // TRANSLATORS: asked on the terminal. %1 is what is asked for ("Username"), %2 the
            // VPN's name, %3 the value an empty answer keeps.
            "%1 for \u201c%2\u201d [%3]: ", {field.label, profileName, field.initial});
    }
    return translator.translate(
        // TRANSLATORS: asked on the terminal. %1 is what is asked for ("Password"), %2 the
        // VPN's name.
        "%1 for \u201c%2\u201d: ", {field.label, profileName});
}

std::string terminalSafe(std::string_view text, bool lines) {
    std::string safe;
    safe.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool kept = lines && (byte == '\n' || byte == '\t');
        if ((byte < 0x20 || byte == 0x7f) && !kept) {
            safe += '?';
        } else if (byte == 0xc2 && i + 1 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            // U+0080 to U+009F: the controls that some terminals obey as escapes do.
            safe += '?';
            ++i;
        } else {
            safe += text[i];
        }
    }
    return safe;
}

std::string secretsNotAskedText(const std::string& profileName, const Translator& translator) {
    return translator.translate(
        // TRANSLATORS: %1 is the VPN's name. Printed when a command could not ask for it.
        "keelbar: \u201c%1\u201d needs a password: give it in Keelbar\u2019s tray, or run the "
        "command in a terminal",
        {terminalSafe(profileName, false)});
}

}  // namespace keelbar
