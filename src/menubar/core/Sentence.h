#pragma once
// A reason as the back end words it, made to stand as a sentence of its own: where the tray
// shows it alone (the menu's notice, a notification's body), its first letter is upper case.

#include <string>

namespace keelbar {

// `reason` with an ASCII lower-case first letter made upper case; else as it is.
std::string asSentence(std::string reason);

}  // namespace keelbar
