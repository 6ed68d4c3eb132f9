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

std::string secretsNotAskedText(const std::string& profileName, const Translator& translator) {
    return translator.translate(
        // TRANSLATORS: %1 is the VPN's name. Printed when a command could not ask for it.
        "keelbar: \u201c%1\u201d needs a password: give it in Keelbar\u2019s tray, or run the "
        "command in a terminal",
        {profileName});
}

}  // namespace keelbar
