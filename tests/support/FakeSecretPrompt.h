#pragma once
// A secret prompt that keeps every request it is asked and answers when the test tells it,
// as the seam does: a request for a profile that has one open answers the open one with none.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "model/SecretPrompt.h"

namespace keelbar::testing {

class FakeSecretPrompt : public SecretPrompt {
  public:
    void ask(const SecretRequest& request,
             std::function<void(std::optional<SecretValues>)> answer) override {
        asked.push_back(request);
        const auto replaced = std::find_if(open_.begin(), open_.end(), [&](const Open& open) {
            return open.request.profileID == request.profileID;
        });
        if (replaced != open_.end()) answerOpen(replaced->request.id, std::nullopt);
        open_.push_back({request, std::move(answer)});
    }
    bool asks() const override { return asking; }
    void cancel(std::uint64_t id) override {
        cancelled.push_back(id);
        std::erase_if(open_, [&](const Open& open) { return open.request.id == id; });
    }

    // Whether it says that somebody can be asked.
    bool asking = true;

    // Answers the open request `id` as the person would; false when it is not open.
    bool answerOpen(std::uint64_t id, std::optional<SecretValues> values) {
        const auto found = std::find_if(open_.begin(), open_.end(),
                                        [&](const Open& open) { return open.request.id == id; });
        if (found == open_.end()) return false;
        auto answer = std::move(found->answer);
        open_.erase(found);
        answer(std::move(values));
        return true;
    }
    // The requests still waiting for an answer, in the order asked.
    std::vector<SecretRequest> open() const {
        std::vector<SecretRequest> requests;
        for (const auto& entry : open_) requests.push_back(entry.request);
        return requests;
    }

    // Every request asked, and every identifier cancelled, in order.
    std::vector<SecretRequest> asked;
    std::vector<std::uint64_t> cancelled;

  private:
    struct Open {
        SecretRequest request;
        std::function<void(std::optional<SecretValues>)> answer;
    };
    std::vector<Open> open_;
};

}  // namespace keelbar::testing
