#pragma once
// What the back end's callers hand to the worker thread: switches to make, the person's answers
// to the secret agent's requests, and the request to stop. Posting wakes the worker through an
// eventfd that it polls beside the bus.

#include <cstdint>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "model/SecretPrompt.h"

namespace keelbar {

// Where a caller that waits is told the outcome: none when it went through, else why not.
using NMAnswer = std::promise<std::optional<std::string>>;

struct NMSwitchRequest {
    enum class Kind {
        start,
        stop,
        // Answered once the cache holds everything NetworkManager said before the request.
        sync,
    };
    Kind kind;
    std::string uuid;
    // Set when the caller waits for NetworkManager's answer.
    std::shared_ptr<NMAnswer> answer;

    bool operator==(const NMSwitchRequest&) const = default;
};

// The person's answer to the secret agent's request `id`: the values, or none.
struct NMSecretAnswer {
    std::uint64_t id = 0;
    std::optional<SecretValues> values;
};

class NMWorkerInbox {
  public:
    NMWorkerInbox();
    ~NMWorkerInbox();
    NMWorkerInbox(const NMWorkerInbox&) = delete;
    NMWorkerInbox& operator=(const NMWorkerInbox&) = delete;

    void post(NMSwitchRequest request);
    void post(NMSecretAnswer answer);
    void requestStop();

    // The eventfd that becomes readable when something was posted; -1 when none could be
    // made, and then the worker looks in at its own pace.
    int fd() const { return fd_; }
    // Takes every request posted so far and clears the eventfd.
    std::vector<NMSwitchRequest> take();
    // Takes every answer posted so far; take() clears the eventfd for both.
    std::vector<NMSecretAnswer> takeSecretAnswers();
    bool stopping() const;

  private:
    void wake();

    int fd_ = -1;
    mutable std::mutex mutex_;
    std::vector<NMSwitchRequest> requests_;
    std::vector<NMSecretAnswer> answers_;
    bool stopping_ = false;
};

}  // namespace keelbar
