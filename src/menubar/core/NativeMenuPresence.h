#pragma once
// Whether the host shows the native menu, from what it tells: its "opened" and "closed" events
// where it sends them. Hosts that only announce the menu before showing it (AboutToShow) never
// say when it closes, so an announcement counts for a while; choosing an item closes the menu.

#include <optional>

namespace keelbar {

class NativeMenuPresence {
  public:
    // How long an announced menu counts as shown when no event says more.
    static constexpr double announcedSeconds = 30;

    // Times are seconds on a clock that never goes back.
    void announced(double now);
    void opened();
    void closed();
    bool isOpen(double now) const;
    // When the menu stops counting as shown by itself; none while an event holds it open, or
    // once it is closed.
    std::optional<double> closesAt(double now) const;

  private:
    bool openedByEvent_ = false;
    std::optional<double> announcedUntil_;
};

}  // namespace keelbar
