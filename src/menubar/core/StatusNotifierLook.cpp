#include "menubar/core/StatusNotifierLook.h"

namespace keelbar {

std::string themedIconName(Symbol symbol, const std::string& applicationID) {
    // The full-colour shields, the plain one in a grey that stands out on light and dark
    // panels: hosts that do not recolour symbolic icons would draw those in their dark ink.
    switch (symbol) {
        case Symbol::shield:
            return applicationID + "-shield";
        case Symbol::shieldLeftHalfFilled:
            return applicationID + "-shield-switching";
        case Symbol::lockShieldFill:
            return applicationID + "-shield-connected";
        case Symbol::questionShield:
            return applicationID + "-shield-unknown";
    }
    return {};
}

StatusNotifierLook statusNotifierLook(const StatusItemLook& look,
                                      const std::string& applicationID) {
    StatusNotifierLook result;
    result.iconName = themedIconName(look.symbol, applicationID);
    result.symbol = look.symbol;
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
    signals.newIcon = before.iconName != after.iconName || before.symbol != after.symbol ||
                      before.colour != after.colour;
    signals.newToolTip = before.toolTip != after.toolTip;
    signals.newStatus = before.status != after.status;
    signals.newLabel = before.label != after.label || before.labelGuide != after.labelGuide;
    return signals;
}

}  // namespace keelbar
