/*
 * Reduces the whole service list to one icon, title and tooltip. An unreachable back end is
 * settled first and ends the work there. Otherwise two scans of the list choose the symbol, and
 * connectedNames() supplies the text that title and tooltip share. The list's pointers are
 * followed without a check, so none may be null.
 */
#include "menubar/core/StatusItemLook.h"

#include <algorithm>

#include "menubar/core/TrayText.h"

namespace keelbar {

std::string connectedNames(const std::vector<std::shared_ptr<VPNService>>& services) {
    std::string names;
    for (const auto& service : services) {
        if (service->status != VPNStatus::connected) continue;
        // The separator goes in front of a name once there is text before it: A and B give "A, B",
        // and A alone gets no comma.
        if (!names.empty()) names += ", ";
        names += trayText(service->name);
    }
    return names;
}

StatusItemLook statusItemLook(const std::vector<std::shared_ptr<VPNService>>& services,
                              bool showsName, const Translator& translator,
                              const std::optional<std::string>& unreachable) {
    StatusItemLook look;
    if (unreachable) {
        // Nothing the back end has not said is shown: neither connected nor idle.
        look.symbol = Symbol::questionShield;
        look.toolTip = trayText(*unreachable);
        // Leaves the title empty and the colour unset, so the symbol follows the panel's colour by
        // the struct's default.
        return look;
    }
    const bool anyBusy = std::any_of(services.begin(), services.end(),
                                     [](const auto& service) { return service->isBusy(); });
    const bool anyConnected = std::any_of(services.begin(), services.end(), [](const auto& s) {
        return s->status == VPNStatus::connected;
    });
    // A switch in progress outranks a connection that is already up.
    if (anyBusy) {
        look.symbol = Symbol::shieldLeftHalfFilled;
        look.paletteColour = SemanticColour::systemOrange;
    } else if (anyConnected) {
        look.symbol = Symbol::lockShieldFill;
        look.paletteColour = SemanticColour::systemGreen;
    } else {
        look.symbol = Symbol::shield;
    }
    // Derived after the branches so that it cannot contradict paletteColour: here only the idle
    // shield follows the panel.
    look.followsPanelColour = !look.paletteColour.has_value();
    // Independent of the symbol: with one VPN connected and another switching, the icon is orange
    // while the connected one is still named. The tooltip names it even when showsName is false.
    const std::string names = connectedNames(services);
    look.title = showsName ? names : std::string();
    look.toolTip = names.empty() ? translator.translate("VPN not connected")
                                 : translator.translate(
                                       // TRANSLATORS: %1 is the names of the connected VPNs,
                                       // separated by commas.
                                       "VPN connected: %1", {names});
    return look;
}

}  // namespace keelbar
