#pragma once
// The self-installation's desktop with Qt Widgets: message boxes for the alerts, a detached
// process for the relaunch, queued calls for the main queue and a thread pool behind it.

#include <QThreadPool>

#include "install/MoverDesktop.h"
#include "model/Translator.h"

namespace keelbar {

class MoverQtDesktop : public MoverDesktop {
  public:
    // `translator` words the failures.
    explicit MoverQtDesktop(const Translator& translator) : translator_(translator) {}
    // Waits for the background work, which uses the system given beside this desktop.
    ~MoverQtDesktop() override;
    MoverQtDesktop(const MoverQtDesktop&) = delete;
    MoverQtDesktop& operator=(const MoverQtDesktop&) = delete;

    int runModal(const MoverAlert& alert) override;
    void activate() override;
    void terminate() override;
    // Starts the bundle's Contents/MacOS/ executable of our own name.
    void openApplication(const std::string& bundlePath, const std::vector<std::string>& arguments,
                         std::function<void(std::optional<std::string>)> completion) override;
    void inBackground(std::function<void()> work) override;

  private:
    const Translator& translator_;
    QThreadPool background_;
};

}  // namespace keelbar
