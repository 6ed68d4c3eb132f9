#pragma once
// What one menu row shows for one VPN service: texts, tooltip, height, switch and colours, as
// a pure function of the service and the user's language. The texts from the back end show
// their control characters as `trayText` does.

#include <string>

#include "menubar/core/Colours.h"
#include "model/VPNService.h"

namespace keelbar {

struct RowAppearance {
    static constexpr int compactHeight = 46;
    static constexpr int heightWithAddress = 60;

    std::string title;
    std::string subtitle;
    std::string address;
    bool addressHidden = true;
    // Why the last switch failed, where the back end or the program said so; else empty.
    std::string failure;
    // The full name, which the row may have to shorten, then the address and why the last
    // switch failed, where there are such, one a line.
    std::string toolTip;
    int rowHeight = compactHeight;
    bool switchOn = false;
    bool switchEnabled = true;
    ThemedColour badge{SemanticColour::label, 0.1};
    ThemedColour glyphTint{SemanticColour::secondaryLabel};

    bool operator==(const RowAppearance&) const = default;
};

RowAppearance rowAppearance(const VPNService& service, const Translator& translator);

// The row's height alone, for laying out many rows without computing their texts.
int rowHeight(const VPNService& service);

}  // namespace keelbar
