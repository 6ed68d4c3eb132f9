#pragma once
// Overwrites the person's secrets before their memory is given back, so that a freed buffer
// does not keep them.

#include <string.h>

#include <string>

#include "model/SecretPrompt.h"

namespace keelbar {

inline void wipe(std::string& text) {
    // Not optimised away, unlike a memset before free.
    explicit_bzero(text.data(), text.size());
    text.clear();
}

inline void wipe(SecretValues& values) {
    for (auto& [key, value] : values) wipe(value);
    values.clear();
}

}  // namespace keelbar
