/*
 * Works out the refill only when asked, with no timer: take() stores what available() computes for
 * that moment, then subtracts from it.
 */
#include "menubar/core/RequestBudget.h"

#include <algorithm>

namespace keelbar {

RequestBudget::RequestBudget(double burst, double perSecond)
    : burst_(burst), perSecond_(perSecond), available_(burst) {}

double RequestBudget::available(double now) const {
    if (!started_ || now <= last_) return available_;
    // With a burst of 5 at 2 per second, 1 left becomes min(5, 1 + 3 * 2) = 5 after three seconds.
    return std::min(burst_, available_ + (now - last_) * perSecond_);
}

bool RequestBudget::take(double now, double count) {
    available_ = available(now);
    // Moves together with available_, even when the request is then refused, so no stretch of time
    // is credited twice.
    if (!started_ || now > last_) last_ = now;
    started_ = true;
    if (count > available_) return false;
    available_ -= count;
    return true;
}

}  // namespace keelbar
