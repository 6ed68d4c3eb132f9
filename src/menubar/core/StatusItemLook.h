#pragma once
// The status item's look (symbol, colour or the panel's own colour, title and tooltip) as a
// pure function of the services in list order, of whether names are shown and of the language.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menubar/core/Colours.h"
#include "menubar/core/Symbol.h"
#include "model/VPNService.h"

namespace keelbar {

struct StatusItemLook {
    Symbol symbol = Symbol::shield;
    // When absent the symbol follows the panel's colour.
    std::optional<SemanticColour> paletteColour;
    // Drawn in a colour that stands out from the panel rather than in one of its own.
    bool followsPanelColour = true;
    std::string accessibilityDescription = "VPN";
    std::string title;
    std::string toolTip;

    bool operator==(const StatusItemLook&) const = default;
};

// The names of the connected services in list order, as the tray shows them (`trayText`),
// joined with ", ".
std::string connectedNames(const std::vector<std::shared_ptr<VPNService>>& services);

// While the back end cannot be read (`unreachable`), the icon has a look of its own that
// claims nothing, no names are shown, and the tooltip says why.
StatusItemLook statusItemLook(const std::vector<std::shared_ptr<VPNService>>& services,
                              bool showsName, const Translator& translator,
                              const std::optional<std::string>& unreachable = std::nullopt);

}  // namespace keelbar
