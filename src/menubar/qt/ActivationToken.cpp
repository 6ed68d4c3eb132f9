#include "menubar/qt/ActivationToken.h"

#include <QByteArray>
#include <QtGlobal>

namespace keelbar {

namespace {

// Wayland's name for the token, and X11's startup notification's for the same thing.
constexpr const char* tokenVariables[] = {"XDG_ACTIVATION_TOKEN", "DESKTOP_STARTUP_ID"};

}  // namespace

ActivationTokenOffer::ActivationTokenOffer(const std::optional<std::string>& token) {
    if (!token || token->empty()) return;
    for (const char* name : tokenVariables) qputenv(name, QByteArray::fromStdString(*token));
    offered_ = true;
}

ActivationTokenOffer::~ActivationTokenOffer() {
    if (!offered_) return;
    // Used once: a later window or program must not come forward with it.
    for (const char* name : tokenVariables) qunsetenv(name);
}

}  // namespace keelbar
