#pragma once
// Asks a command's user for a VPN's secrets on the controlling terminal: one question a field,
// what is typed into a masked field not echoed. A command has no event loop, so `ask` reads
// the answers before it returns and calls `answer` from within it; a read that Ctrl+C, Ctrl+D
// or a hang-up ends, and that Ctrl+Z stops with the terminal restored. Without a terminal nobody is
// asked: the answer is none at once, and the profile is kept so that the command can say where the
// password can be given.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "model/SecretPrompt.h"
#include "model/Translator.h"

namespace keelbar {

// The controlling terminal, opened for reading and writing, when `standardInput` is a terminal;
// -1 when it is not (a pipe, a file, a service) or the terminal cannot be opened.
int openPromptTerminal(int standardInput);

class TerminalSecretPrompt : public SecretPrompt {
  public:
    // Asks on `terminal` (a descriptor this prompt then owns and closes), or nobody when it is
    // -1. `translator` words the questions.
    TerminalSecretPrompt(int terminal, const Translator& translator);
    ~TerminalSecretPrompt() override;
    TerminalSecretPrompt(const TerminalSecretPrompt&) = delete;
    TerminalSecretPrompt& operator=(const TerminalSecretPrompt&) = delete;

    void ask(const SecretRequest& request,
             std::function<void(std::optional<SecretValues>)> answer) override;
    // Nothing is open between calls: a request is answered before `ask` returns.
    void cancel(std::uint64_t) override {}
    bool asks() const override { return terminal_ >= 0; }

    // The name of the first profile whose secrets nobody could be asked for, for the command's
    // message (`secretsNotAskedText`); none while every request could be asked.
    const std::optional<std::string>& notAsked() const { return notAsked_; }

  private:
    // Asks for one field into `value`; false when the person ended the input.
    bool askField(const SecretField& field, const std::string& profileName, std::string& value);

    int terminal_;
    const Translator& translator_;
    std::optional<std::string> notAsked_;
};

}  // namespace keelbar
