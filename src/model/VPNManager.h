#pragma once
// Owns the ordered VPN services, keeps them current from the tool's list, and switches them
// so that one VPN is active at a time. Once monitoring, it refreshes on network changes and
// polls every second while something is happening or the menu is open, else every 5 s.

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "MonitorContext.h"
#include "ServiceContext.h"
#include "VPNService.h"

namespace keelbar {

class VPNManager {
  public:
    // A manager that never monitors (the command line).
    explicit VPNManager(ServiceContext context);
    // A manager that can monitor once startMonitoring() is called (the menu-bar application).
    VPNManager(ServiceContext context, MonitorContext monitor);
    ~VPNManager();
    VPNManager(const VPNManager&) = delete;
    VPNManager& operator=(const VPNManager&) = delete;

    // What the manager asks the platform to watch.
    static const NetworkChangeSource::Watch watchedState;

    std::vector<std::shared_ptr<VPNService>> services;
    std::function<void()> onChange;

    bool menuIsOpen() const { return menuIsOpen_; }
    // Stores the flag; a monitoring manager refreshes 1 s after opening, 5 s after closing.
    void setMenuIsOpen(bool open);

    void refresh();
    void startMonitoring();
    bool isMonitoring() const { return isMonitoring_; }

    // The one service the query names: equal ignoring case, else the only name containing it.
    std::shared_ptr<VPNService> service(std::string_view matching) const;
    void toggle(const std::shared_ptr<VPNService>& service);
    void setActive(const std::shared_ptr<VPNService>& service, bool on);

  private:
    struct Pending {
        std::shared_ptr<VPNService> service;
        TimePoint since;
    };

    void scheduleRefresh(Seconds after);
    Seconds nextInterval() const;
    std::vector<VPNService*> othersUp(const VPNService& except) const;

    ServiceContext context_;
    std::optional<MonitorContext> monitor_;
    bool menuIsOpen_ = false;
    std::optional<Pending> pending_;
    bool isMonitoring_ = false;
};

}  // namespace keelbar
