#pragma once
// What a prompt on a terminal says while it asks for a VPN's secrets, and what a command says
// when it could not ask: the texts in the user's language.

#include <string>

#include "model/SecretPrompt.h"
#include "model/Translator.h"

namespace keelbar {

// The question before one field on the terminal, such as "Password for “Office”: ", naming the
// value the field holds already (a user name) that an empty answer keeps.
std::string terminalQuestion(const SecretField& field, const std::string& profileName,
                             const Translator& translator);

// The one line a command prints when `profileName` needed a password that nobody could be
// asked for, because standard input is not a terminal. Like the question, it holds the profile's
// name as it is: what writes them escapes them (`Escaping`).
std::string secretsNotAskedText(const std::string& profileName, const Translator& translator);

}  // namespace keelbar
