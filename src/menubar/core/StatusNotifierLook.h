#pragma once
// What the StatusNotifierItem shows for the status item's look: the themed icon's name, the
// tooltip, the label beside the icon with its guide, and which of the protocol's change
// signals a new look calls for.

#include <optional>
#include <string>

#include "menubar/core/Colours.h"
#include "menubar/core/StatusItemLook.h"

namespace keelbar {

struct StatusNotifierLook {
    // The item's fixed identity: hosts remember an item's place by its id.
    std::string id = "keelbar";
    std::string title = "Keelbar";
    std::string category = "SystemServices";
    std::string status = "Active";
    // The installed themed shield, or empty when the look's symbol has none.
    std::string iconName;
    // What the drawn fallback image shows: the symbol, in its colour or, with none, light with
    // a dark edge, which stands out on light and dark panels alike.
    Symbol symbol = Symbol::shield;
    std::optional<SemanticColour> colour;
    std::string toolTip;
    // Beside the icon: the connected names while names are shown, else empty. The guide is the
    // text whose width the host sets aside for it.
    std::string label;
    std::string labelGuide;

    bool operator==(const StatusNotifierLook&) const = default;
};

// How the themed icons are drawn: in their own colours, or symbolic, in the panel's ink, for
// hosts that recolour symbolic icons as they do their own.
enum class IconStyle { colour, symbolic };

// The installed themed icon for a symbol of the status item's look; the icons are named after
// the application identifier (`applicationID`).
std::string themedIconName(Symbol symbol, const std::string& applicationID,
                           IconStyle style = IconStyle::colour);

StatusNotifierLook statusNotifierLook(const StatusItemLook& look, const std::string& applicationID,
                                      IconStyle style = IconStyle::colour);

// The change signals that tell hosts what to read again; none for what stayed as it was.
struct StatusNotifierSignals {
    bool newTitle = false;
    bool newIcon = false;
    bool newToolTip = false;
    bool newStatus = false;
    bool newLabel = false;

    bool operator==(const StatusNotifierSignals&) const = default;
};

StatusNotifierSignals signalsFor(const StatusNotifierLook& before, const StatusNotifierLook& after);

}  // namespace keelbar
