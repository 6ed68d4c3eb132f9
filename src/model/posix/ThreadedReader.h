#pragma once
// The back end as the tray shares it between its main thread and a thread of its own that
// reads it in the background: every call reaches the back end one at a time, so a back end
// made for one thread (the network tool's) is never entered twice at once. A switch asked for
// while a background read runs waits for that read.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "model/BackgroundReader.h"
#include "model/EventLoop.h"
#include "model/VPNBackend.h"

namespace keelbar {

class ThreadedReader : public VPNBackend, public BackgroundReader {
  public:
    // Reads `backend`, handing the readings to `loop`.
    ThreadedReader(VPNBackend& backend, EventLoop& loop);
    // Lets a read under way end (the back end's own deadlines bound it), drops what waits,
    // and joins the thread.
    ~ThreadedReader() override;
    ThreadedReader(const ThreadedReader&) = delete;
    ThreadedReader& operator=(const ThreadedReader&) = delete;

    void readInto(VPNReading& reading) override;
    SwitchOutcome start(const std::string& id) override;
    SwitchOutcome stop(const std::string& id) override;
    // Both go to the back end as they are: it makes them safe from any thread.
    void waitForChange(Seconds atMost) override;
    void setChangeHandler(std::function<void()> changed) override;

    void read(std::function<void(VPNReading)> done) override;

  private:
    void run();

    VPNBackend& backend_;
    EventLoop& loop_;
    // Held for every call into the back end.
    std::mutex calls_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::function<void(VPNReading)>> asked_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace keelbar
