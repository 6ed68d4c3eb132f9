/*
 * Queues requests under one mutex and serialises calls into the back end under another, so asking
 * for a reading does not wait for one under way. The thread takes the whole queue, reads once and
 * posts a copy of that reading to the loop for each request taken.
 */
#include "model/posix/ThreadedReader.h"

#include <utility>

namespace keelbar {

ThreadedReader::ThreadedReader(VPNBackend& backend, EventLoop& loop)
    : backend_(backend), loop_(loop), thread_([this] { run(); }) {}

ThreadedReader::~ThreadedReader() {
    {
        const std::lock_guard guard(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ThreadedReader::readInto(VPNReading& reading) {
    const std::lock_guard guard(calls_);
    backend_.readInto(reading);
}

SwitchOutcome ThreadedReader::start(const std::string& id) {
    const std::lock_guard guard(calls_);
    return backend_.start(id);
}

SwitchOutcome ThreadedReader::stop(const std::string& id) {
    const std::lock_guard guard(calls_);
    return backend_.stop(id);
}

void ThreadedReader::waitForChange(Seconds atMost) {
    backend_.waitForChange(atMost);
}

void ThreadedReader::setChangeHandler(std::function<void()> changed) {
    backend_.setChangeHandler(std::move(changed));
}

void ThreadedReader::read(std::function<void(VPNReading)> done) {
    {
        const std::lock_guard guard(mutex_);
        asked_.push_back(std::move(done));
    }
    wake_.notify_all();
}

void ThreadedReader::run() {
    std::unique_lock guard(mutex_);
    for (;;) {
        wake_.wait(guard, [&] { return stopping_ || !asked_.empty(); });
        if (stopping_) return;
        // One reading answers all requests queued so far; one that arrives during the read goes
        // into the emptied queue and gets a later reading.
        std::vector<std::function<void(VPNReading)>> answering = std::exchange(asked_, {});
        // Let go during the read, so that read() and the destructor can take the mutex.
        guard.unlock();
        VPNReading reading;
        readInto(reading);
        guard.lock();
        if (stopping_) return;
        for (auto& done : answering) {
            loop_.post([done = std::move(done), reading]() mutable { done(std::move(reading)); });
        }
    }
}

}  // namespace keelbar
