#pragma once
// The switch lock as an exclusive flock on a file of the user's, in a folder of the user's
// that nobody else may use. Whatever keeps it from being sure of that file, it does not
// take the lock and says why: a lock that only seems held would let two switches race.

#include <filesystem>
#include <optional>
#include <string>

#include "model/Clock.h"
#include "model/SwitchLock.h"
#include "model/Translator.h"
#include "model/posix/PrivateFolder.h"

namespace keelbar {

class FlockSwitchLock : public SwitchLock {
  public:
    // How often a held lock is tried again while waiting.
    static constexpr Seconds retryInterval{0.02};

    // `file` is in Keelbar's private folder (HostPaths); empty when there is none. Its folder is
    // made if missing; the file is made and opened at the first lock, and kept open once it
    // passed the checks. `clock` bounds the wait (its uptime) and sleeps between the tries.
    FlockSwitchLock(std::filesystem::path file, const Translator& translator, Clock& clock);
    ~FlockSwitchLock() override;
    FlockSwitchLock(const FlockSwitchLock&) = delete;
    FlockSwitchLock& operator=(const FlockSwitchLock&) = delete;

    std::optional<std::string> lock(Seconds atMost) override;
    void unlock() override;

  private:
    // Opens the file after checking it and its folder; none on success, else why not.
    std::optional<std::string> open();
    // Why the folder opened at `path` is not to be trusted; none when it is.
    std::optional<std::string> checkFolder(const PrivateFolder& folder,
                                           const std::filesystem::path& path) const;
    // Who holds the lock, as far as the system tells.
    std::string heldBySomeoneElse() const;

    std::filesystem::path file_;
    const Translator& translator_;
    Clock& clock_;
    int fd_ = -1;
};

}  // namespace keelbar
