#pragma once
// What a modal alert shows: a message, an informative text and its buttons in order (the
// first is the default).

#include <string>
#include <vector>

namespace keelbar {

struct AlertContent {
    std::string messageText;
    std::string informativeText;
    std::vector<std::string> buttons;

    bool operator==(const AlertContent&) const = default;
};

}  // namespace keelbar
