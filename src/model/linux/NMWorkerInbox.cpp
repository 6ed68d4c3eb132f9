/*
 * Queues work from other threads for the worker under one mutex and signals it through an eventfd
 * counter. Posting stores the item first and then wakes the worker, so whoever sees the descriptor
 * readable finds the item in its list. The worker calls take() before takeSecretAnswers(), since
 * only the former resets the counter.
 */
#include "model/linux/NMWorkerInbox.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

#include "model/posix/SecretWipe.h"

namespace keelbar {

NMWorkerInbox::NMWorkerInbox() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

NMWorkerInbox::~NMWorkerInbox() {
    // Answers that were never taken still hold secrets, so their values are wiped before the
    // memory is freed.
    for (NMSecretAnswer& answer : answers_) {
        if (answer.values) wipe(*answer.values);
    }
    if (fd_ >= 0) ::close(fd_);
}

void NMWorkerInbox::post(NMSwitchRequest request) {
    {
        const std::lock_guard lock(mutex_);
        requests_.push_back(std::move(request));
    }
    wake();
}

void NMWorkerInbox::post(NMSecretAnswer answer) {
    {
        const std::lock_guard lock(mutex_);
        answers_.push_back(std::move(answer));
    }
    wake();
}

void NMWorkerInbox::requestStop() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake();
}

std::vector<NMSwitchRequest> NMWorkerInbox::take() {
    // One read resets the counter however many posts raised it. It comes before the list is
    // emptied: a post landing in between leaves the descriptor readable, at worst causing an empty
    // round, whereas the reverse order could lose a wake-up.
    if (fd_ >= 0) {
        std::uint64_t count = 0;
        // Non-blocking: nothing to read simply means nothing was posted since.
        [[maybe_unused]] const ssize_t read = ::read(fd_, &count, sizeof count);
    }
    const std::lock_guard lock(mutex_);
    return std::exchange(requests_, {});
}

std::vector<NMSecretAnswer> NMWorkerInbox::takeSecretAnswers() {
    const std::lock_guard lock(mutex_);
    return std::exchange(answers_, {});
}

bool NMWorkerInbox::stopping() const {
    const std::lock_guard lock(mutex_);
    return stopping_;
}

void NMWorkerInbox::wake() {
    if (fd_ < 0) return;
    const std::uint64_t one = 1;
    // The counter only saturates after 2^64 - 2 posts; a failed write leaves it readable.
    [[maybe_unused]] const ssize_t written = ::write(fd_, &one, sizeof one);
}

}  // namespace keelbar
