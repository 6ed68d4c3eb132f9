#pragma once
// An instance channel whose place is taken or free as a test says, recording the requests.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "menubar/core/SingleInstance.h"

namespace keelbar::testing {

class FakeInstanceChannel : public InstanceChannel {
  public:
    bool claim() override {
        ++claims;
        if (claimAnswers.empty()) return true;
        const bool answer = claimAnswers.front();
        claimAnswers.erase(claimAnswers.begin());
        return answer;
    }
    std::optional<std::string> askToShowMenu() override {
        ++asks;
        return askFailure;
    }
    void serve(std::function<void()> showMenu) override { served = std::move(showMenu); }

    // What claim() answers, one after the other; true once they are used up.
    std::vector<bool> claimAnswers;
    std::optional<std::string> askFailure;
    int claims = 0;
    int asks = 0;
    std::function<void()> served;
};

}  // namespace keelbar::testing
