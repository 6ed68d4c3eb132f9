#include "menubar/core/SenderBudgets.h"

#include <algorithm>

namespace keelbar {

SenderBudgets::SenderBudgets(double burst, double perSecond, std::size_t maximumSenders)
    : burst_(burst),
      perSecond_(perSecond),
      maximumSenders_(std::max<std::size_t>(1, maximumSenders)) {}

bool SenderBudgets::take(const std::string& sender, double now, double count) {
    auto found = budgets_.find(sender);
    if (found == budgets_.end()) {
        if (budgets_.size() >= maximumSenders_) makeRoom(now);
        found = budgets_.emplace(sender, RequestBudget(burst_, perSecond_)).first;
    }
    return found->second.take(now, count);
}

void SenderBudgets::makeRoom(double now) {
    // A caller with its whole burst back would get the same answers from a new budget.
    std::erase_if(budgets_,
                  [&](const auto& entry) { return entry.second.available(now) >= burst_; });
    if (budgets_.size() < maximumSenders_) return;
    // Every caller is busy: the one with the most left loses the least by starting afresh.
    const auto fullest =
        std::max_element(budgets_.begin(), budgets_.end(), [&](const auto& a, const auto& b) {
            return a.second.available(now) < b.second.available(now);
        });
    budgets_.erase(fullest);
}

}  // namespace keelbar
