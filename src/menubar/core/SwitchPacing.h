#pragma once
// How fast clicks on the native menu's configurations switch them: no faster than a person
// clicks, whatever rate another program sends them at. A click switches at once when nothing
// switched in the last `window` seconds; clicks within the window wait, the last of them
// winning, and the one still waiting when it ends switches then and opens the next window.

#include <optional>
#include <string>

namespace keelbar {

class SwitchPacing {
  public:
    static constexpr double window = 0.3;

    struct Decision {
        // The configuration to switch now.
        std::optional<std::string> now;
        // When to call due(), where no call is planned yet.
        std::optional<double> wakeAt;

        bool operator==(const Decision&) const = default;
    };

    // A click on the item of `serviceID` at `now` (seconds on a clock that never goes back).
    Decision clicked(std::string serviceID, double now);
    // The planned call at `now`: the configuration whose click waited, to switch now, if any.
    std::optional<std::string> due(double now);

  private:
    std::optional<double> lastSwitch_;
    std::optional<std::string> waiting_;
    bool wakePlanned_ = false;
};

}  // namespace keelbar
