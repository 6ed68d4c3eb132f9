#pragma once
// Asks for a VPN's secrets in the tray: one window a request, never modal, so that neither the
// menu nor the event loop waits for the person. A field a row, masked where asked; Connect
// answers the values once and clears the fields, Cancel, Escape and closing the window answer
// none.

#include <QPointer>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "model/SecretPrompt.h"
#include "model/Translator.h"

class QDialog;
class QLineEdit;

namespace keelbar {

class QtSecretPrompt : public SecretPrompt {
  public:
    // `translator` words the window's texts.
    explicit QtSecretPrompt(const Translator& translator) : translator_(translator) {}
    // Closes what is still open without answering.
    ~QtSecretPrompt() override;
    QtSecretPrompt(const QtSecretPrompt&) = delete;
    QtSecretPrompt& operator=(const QtSecretPrompt&) = delete;

    void ask(const SecretRequest& request,
             std::function<void(std::optional<SecretValues>)> answer) override;
    void cancel(std::uint64_t id) override;
    bool asks() const override { return true; }

  private:
    struct Open {
        std::string profileID;
        std::function<void(std::optional<SecretValues>)> answer;
        QPointer<QDialog> dialog;
        // The field keys and their line edits, in the request's order.
        std::vector<std::pair<std::string, QPointer<QLineEdit>>> fields;
    };

    // The window of `request`, shown and brought to the front.
    QDialog* makeDialog(const SecretRequest& request, Open& open);
    // Answers the request `id` with what its fields hold, or with none.
    void finish(std::uint64_t id, bool connect);
    // Takes the request `id` out, its fields emptied and its window closed; none when it is
    // not open.
    std::optional<Open> takeOut(std::uint64_t id, SecretValues* values);

    const Translator& translator_;
    std::map<std::uint64_t, Open> open_;
};

}  // namespace keelbar
