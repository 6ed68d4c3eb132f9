#include "menubar/core/StatusNotifierLook.h"

namespace keelbar {

std::string themedIconName(const std::string& symbolName) {
    // The plain shield is symbolic, so that hosts draw it in the panel's own text colour.
    if (symbolName == "shield") return "keelbar-shield-symbolic";
    if (symbolName == "shield.lefthalf.filled") return "keelbar-shield-switching";
    if (symbolName == "lock.shield.fill") return "keelbar-shield-connected";
    return {};
}

StatusNotifierLook statusNotifierLook(const StatusItemLook& look) {
    StatusNotifierLook result;
    result.iconName = themedIconName(look.symbolName);
    result.symbolName = look.symbolName;
    result.colour = look.paletteColour;
    result.toolTip = look.toolTip;
    result.label = look.title;
    result.labelGuide = look.title;
    return result;
}

StatusNotifierSignals signalsFor(const StatusNotifierLook& before,
                                 const StatusNotifierLook& after) {
    StatusNotifierSignals signals;
    signals.newTitle = before.title != after.title;
    signals.newIcon = before.iconName != after.iconName || before.symbolName != after.symbolName ||
                      before.colour != after.colour;
    signals.newToolTip = before.toolTip != after.toolTip;
    signals.newStatus = before.status != after.status;
    signals.newLabel = before.label != after.label || before.labelGuide != after.labelGuide;
    return signals;
}

}  // namespace keelbar
