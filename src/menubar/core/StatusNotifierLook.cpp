/*
 * Translates the status item's look into what a StatusNotifierItem host reads, then compares two
 * such looks to find which signals to send. The icon travels both as a theme name and as symbol
 * plus colour, so a fallback can be drawn without the theme. signalsFor() keeps no state: the
 * caller holds the earlier look and passes it in.
 */
#include "menubar/core/StatusNotifierLook.h"

namespace keelbar {

std::string themedIconName(Symbol symbol, const std::string& applicationID, IconStyle style) {
    // The full-colour shields stand out on light and dark panels alike; hosts that do not
    // recolour symbolic icons would draw those in their dark ink.
    const std::string suffix = style == IconStyle::symbolic ? "-symbolic" : "";
    // For the identifier "app", the connected shield is "app-shield-connected", or
    // "app-shield-connected-symbolic" in the symbolic style. The names must match the installed
    // icon files.
    switch (symbol) {
        case Symbol::shield:
            return applicationID + "-shield" + suffix;
        case Symbol::shieldLeftHalfFilled:
            return applicationID + "-shield-switching" + suffix;
        case Symbol::lockShieldFill:
            return applicationID + "-shield-connected" + suffix;
        case Symbol::questionShield:
            return applicationID + "-shield-unknown" + suffix;
    }
    // Reached only by a value outside the cases above; the empty name means there is no themed
    // icon.
    return {};
}

StatusNotifierLook statusNotifierLook(const StatusItemLook& look, const std::string& applicationID,
                                      IconStyle style) {
    // The id, title, category and status keep the struct's defaults.
    StatusNotifierLook result;
    result.iconName = themedIconName(look.symbol, applicationID, style);
    result.symbol = look.symbol;
    result.colour = look.paletteColour;
    result.toolTip = look.toolTip;
    result.label = look.title;
    // The guide is the label itself, so the width set aside changes whenever the names do.
    result.labelGuide = look.title;
    return result;
}

StatusNotifierSignals signalsFor(const StatusNotifierLook& before,
                                 const StatusNotifierLook& after) {
    StatusNotifierSignals signals;
    signals.newTitle = before.title != after.title;
    // Symbol and colour count too, because the drawn fallback depends on them and not on the
    // icon's name.
    signals.newIcon = before.iconName != after.iconName || before.symbol != after.symbol ||
                      before.colour != after.colour;
    signals.newToolTip = before.toolTip != after.toolTip;
    signals.newStatus = before.status != after.status;
    signals.newLabel = before.label != after.label || before.labelGuide != after.labelGuide;
    return signals;
}

}  // namespace keelbar
