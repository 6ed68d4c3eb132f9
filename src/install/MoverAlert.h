#pragma once
// The texts and buttons of one modal alert of the self-installation, in the order the buttons
// are added; the first one is the default.

#include <string>
#include <vector>

namespace keelbar {

struct MoverAlert {
    std::string message;
    std::string informative;
    std::vector<std::string> buttons;
    bool warning = false;

    bool operator==(const MoverAlert&) const = default;
};

}  // namespace keelbar
