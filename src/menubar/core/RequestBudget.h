#pragma once
// How many requests from other programs the menu takes in: a burst of them at once, then a
// steady rate, so that a flood of events cannot switch VPNs or read the configurations again
// and again. Requests over the budget are refused.

namespace keelbar {

class RequestBudget {
  public:
    // `burst` requests at once, refilled at `perSecond`.
    RequestBudget(double burst, double perSecond);

    // Takes `count` requests at `now` (seconds on a clock that never goes back); false, and
    // nothing taken, when they do not fit.
    bool take(double now, double count = 1);
    // What could be taken at `now`, at most the burst.
    double available(double now) const;

  private:
    double burst_;
    double perSecond_;
    double available_;
    double last_ = 0;
    bool started_ = false;
};

}  // namespace keelbar
