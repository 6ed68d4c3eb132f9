/*
 * Keeps an allowance that starts full, refills with time up to `burst_`, and shrinks with each
 * granted request.
 */
#include "menubar/core/RequestBudget.h"

#include <algorithm>

namespace keelbar {

RequestBudget::RequestBudget(double burst, double perSecond)
    : burst_(burst), perSecond_(perSecond), available_(burst) {}

bool RequestBudget::take(double now, double count) {
    // At 2 per second, 3 seconds add 6, capped at the burst.
    if (started_ && now > last_) {
        available_ = std::min(burst_, available_ + (now - last_) * perSecond_);
    }
    if (!started_ || now > last_) last_ = now;
    started_ = true;
    if (count > available_) return false;
    available_ -= count;
    return true;
}

}  // namespace keelbar
