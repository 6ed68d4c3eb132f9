#pragma once
// The desktop as the self-installation sees it: modal alerts, the program's activation and
// end, opening an application, and the background queue.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "install/MoverTypes.h"

namespace keelbar {

class MoverDesktop {
  public:
    virtual ~MoverDesktop() = default;

    // Shows `alert` modally and gives the index of the button chosen, -1 for none.
    virtual int runModal(const MoverAlert& alert) = 0;
    virtual void activate() = 0;
    virtual void terminate() = 0;
    // Opens the application bundle as a new instance; `completion` gets the failure's
    // description or none, on a thread of the desktop's choosing.
    virtual void openApplication(const std::string& bundlePath,
                                 const std::vector<std::string>& arguments,
                                 std::function<void(std::optional<std::string>)> completion) = 0;
    // Runs `work` on a background thread of default priority.
    virtual void inBackground(std::function<void()> work) = 0;
};

}  // namespace keelbar
