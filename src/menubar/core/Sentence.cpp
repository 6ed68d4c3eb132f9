/*
 * Changes the first byte only if it is a to z, so the locale plays no part and multi-byte UTF-8
 * letters stay whole.
 */
#include "menubar/core/Sentence.h"

namespace keelbar {

std::string asSentence(std::string reason) {
    if (!reason.empty() && reason.front() >= 'a' && reason.front() <= 'z') {
        reason.front() = static_cast<char>(reason.front() - 'a' + 'A');
    }
    return reason;
}

}  // namespace keelbar
