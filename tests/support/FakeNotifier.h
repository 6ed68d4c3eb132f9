#pragma once
// A notifier that keeps every notification it is asked to show, in order.

#include <string>
#include <utility>
#include <vector>

#include "menubar/core/Notifier.h"

namespace keelbar::testing {

class FakeNotifier : public Notifier {
  public:
    void show(const std::string& summary, const std::string& body) override {
        shown.emplace_back(summary, body);
    }
    // Summary and body of each, in the order shown.
    std::vector<std::pair<std::string, std::string>> shown;
};

}  // namespace keelbar::testing
