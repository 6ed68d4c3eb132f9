#pragma once
// A request budget for each program that calls, named by its unique bus name, so that one
// program's flood leaves every other its own budget. The table stays small: a caller that has
// its whole burst back is as good as new and is forgotten, and when the table is full the
// caller closest to that goes to make room.

#include <cstddef>
#include <string>
#include <unordered_map>

#include "menubar/core/RequestBudget.h"

namespace keelbar {

class SenderBudgets {
  public:
    // Each caller has `burst` requests at once, refilled at `perSecond`; at most
    // `maximumSenders` callers are kept at a time.
    SenderBudgets(double burst, double perSecond, std::size_t maximumSenders);

    // Takes `count` requests from `sender`'s budget at `now` (seconds on a clock that never
    // goes back); false, and nothing taken, when they do not fit.
    bool take(const std::string& sender, double now, double count = 1);
    // How many callers the table holds now.
    std::size_t tracked() const { return budgets_.size(); }

  private:
    // Makes room for one more caller at `now`.
    void makeRoom(double now);

    double burst_;
    double perSecond_;
    std::size_t maximumSenders_;
    std::unordered_map<std::string, RequestBudget> budgets_;
};

}  // namespace keelbar
