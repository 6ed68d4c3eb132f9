#pragma once
// What a prompt on a terminal says while it asks for a VPN's secrets, and what a command says
// when it could not ask: the texts in the user's language.

#include <string>
#include <string_view>

#include "model/SecretPrompt.h"
#include "model/Translator.h"

namespace keelbar {

// The question before one field on the terminal, such as "Password for “Office”: ", naming the
// value the field holds already (a user name) that an empty answer keeps.
std::string terminalQuestion(const SecretField& field, const std::string& profileName,
                             const Translator& translator);

// `text` as it may be written to a terminal: every control character, which could move the
// cursor, retitle the window or reprogram the terminal, shown as "?"; only line breaks and
// tabs kept, where `lines` allows them. Names and messages come from the VPN's profile.
std::string terminalSafe(std::string_view text, bool lines);

// The one line a command prints when `profileName` needed a password that nobody could be
// asked for, because standard input is not a terminal.
std::string secretsNotAskedText(const std::string& profileName, const Translator& translator);

}  // namespace keelbar
