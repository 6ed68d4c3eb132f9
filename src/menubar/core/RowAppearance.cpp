/*
 * Fills a row's look from one service. Texts from the back end pass through trayText() first, and
 * the tooltip is put together from the results. The height comes from the same rowHeight() that
 * layout code can call alone, so the two cannot disagree.
 */
#include "menubar/core/RowAppearance.h"

#include "menubar/core/TrayText.h"

namespace keelbar {

RowAppearance rowAppearance(const VPNService& service, const Translator& translator) {
    RowAppearance look;
    // What the back end named is shown with its controls visible.
    look.title = trayText(service.name);
    look.subtitle = service.statusText(translator);
    // An address that is present but empty still takes its line.
    look.addressHidden = !service.address.has_value();
    look.address = trayText(service.address.value_or(std::string()));
    look.failure = trayText(service.failure.value_or(std::string()));
    look.toolTip = look.title;
    // Tests the text rather than its presence: an address that is present but empty would add a
    // blank line here.
    if (!look.address.empty()) look.toolTip += "\n" + look.address;
    if (service.failure) look.toolTip += "\n" + look.failure;
    look.rowHeight = rowHeight(service);
    look.switchOn = service.isActive();
    look.switchEnabled =
        service.status != VPNStatus::disconnecting && service.status != VPNStatus::invalid;
    // Connected is tested before busy, so it decides the badge if both hold.
    if (service.status == VPNStatus::connected) {
        look.badge = {SemanticColour::systemGreen};
    } else if (service.isBusy()) {
        look.badge = {SemanticColour::systemOrange};
    } else {
        look.badge = {SemanticColour::label, 0.1};
    }
    // Matches the two coloured badge cases above, so the white glyph never lands on the faint grey
    // badge; change them together.
    const bool lit = service.status == VPNStatus::connected || service.isBusy();
    look.glyphTint =
        lit ? ThemedColour{SemanticColour::white} : ThemedColour{SemanticColour::secondaryLabel};
    return look;
}

int rowHeight(const VPNService& service) {
    // Goes by presence, as addressHidden does: an empty address still gets 60, no address 46.
    return service.address ? RowAppearance::heightWithAddress : RowAppearance::compactHeight;
}

}  // namespace keelbar
