#pragma once
// The named colours the menu bar interface uses. Each stands for a fixed value in the light
// and in the dark palette; the desktop layer picks the value when it paints.

namespace keelbar {

enum class SemanticColour { systemGreen, systemOrange, label, secondaryLabel, white };

}  // namespace keelbar
