#pragma once
// Owns the ordered VPN services, keeps them current from the back end's readings, and
// switches them so that one VPN is active at a time. Once monitoring, it refreshes on network
// changes and polls every second while something is happening or the menu is open, else every 5 s.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/MonitorContext.h"
#include "model/ServiceContext.h"
#include "model/VPNBackend.h"
#include "model/VPNService.h"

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

    std::vector<std::shared_ptr<VPNService>> services;
    std::function<void()> onChange;

    bool menuIsOpen() const { return menuIsOpen_; }
    // Stores the flag; a monitoring manager refreshes 1 s after opening, 5 s after closing.
    void setMenuIsOpen(bool open);

    // Reads the configurations again. A read that fails keeps the services as they were and
    // marks the back end unreachable until a read succeeds.
    void refresh();
    void startMonitoring();
    bool isMonitoring() const { return isMonitoring_; }

    // Why the last read failed; none when it succeeded.
    const std::optional<std::string>& unreachable() const { return unreachable_; }

    // What a query names. The first rule that gives a match decides: the identifier, the
    // names equal to it with the same case, those equal ignoring case, the names that contain
    // it ignoring case. One match is the service; several equal names are ambiguous; several
    // names that only contain it name none.
    struct Lookup {
        std::shared_ptr<VPNService> service;
        std::vector<std::shared_ptr<VPNService>> ambiguous;
    };
    Lookup lookup(std::string_view query) const;
    // The service lookup() picks, or none.
    std::shared_ptr<VPNService> service(std::string_view matching) const;
    std::shared_ptr<VPNService> serviceWithID(std::string_view id) const;
    void toggle(const std::shared_ptr<VPNService>& service);
    void setActive(const std::shared_ptr<VPNService>& service, bool on);
    // The services other than `except` that are connected, connecting or disconnecting.
    std::vector<VPNService*> othersUp(const VPNService& except) const;

  private:
    struct Pending {
        std::shared_ptr<VPNService> service;
        TimePoint since;
    };

    struct Merged {
        std::vector<std::shared_ptr<VPNService>> services;
        // The reading listed the same identifiers in the same order as the one before.
        bool asBefore;
    };
    // The services for a new reading, in its order: each configuration's own object, or a
    // new one for a configuration first read now, its status applied. Only a new service
    // takes the strings of its configuration; the others leave them to be read into again.
    Merged merged(std::vector<VPNConfiguration>& configurations);
    void scheduleRefresh(Seconds after);
    Seconds nextInterval() const;

    ServiceContext context_;
    std::optional<MonitorContext> monitor_;
    std::optional<EventLoop::TimerID> timer_;
    bool menuIsOpen_ = false;
    std::optional<Pending> pending_;
    bool isMonitoring_ = false;
    std::optional<std::string> unreachable_;
    // The last reading, read into again by the next refresh while monitoring.
    VPNReading reading_;
    // Whether no two services share an identifier; each then stands for its own.
    bool servicesHaveUniqueIDs_ = true;
};

}  // namespace keelbar
