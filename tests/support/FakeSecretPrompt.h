#pragma once
// A secret prompt that keeps every request it is asked, with its answer, until the test
// answers it, and notes each request cancelled.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/SecretPrompt.h"

namespace keelbar::testing {

class FakeSecretPrompt : public SecretPrompt {
  public:
    struct Asked {
        SecretRequest request;
        std::function<void(std::optional<SecretValues>)> answer;
    };
    void ask(const SecretRequest& request,
             std::function<void(std::optional<SecretValues>)> answer) override {
        asked.push_back({request, std::move(answer)});
    }
    void cancel(std::uint64_t id) override { cancelled.push_back(id); }
    bool asks() const override { return asking; }

    std::vector<Asked> asked;
    // Whether it says that somebody can be asked.
    bool asking = true;
    std::vector<std::uint64_t> cancelled;
};

}  // namespace keelbar::testing
