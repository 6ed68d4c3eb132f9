#pragma once
// Owns the ordered VPN services, keeps them current from the back end's readings, and
// switches them so that one VPN is active at a time. Once monitoring, it refreshes at once on
// the back end's news, 0.3 s after a network change, and polls every second while something
// is happening or the menu is open, else every 5 s.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

    // Reads the configurations again. A read that fails marks the back end unreachable until
    // a read succeeds: the services keep their names, and nothing of their connections is
    // claimed.
    void refresh();
    // The same with the back end read off the main thread, the reading taken in on the main
    // loop: what a host about to show the menu asks for. None is started while one is under
    // way, or while the last reading is younger than `freshReading`; a reading overtaken by
    // one made on the main thread meanwhile is dropped. Monitoring managers only.
    void refreshInBackground();
    static constexpr Seconds freshReading{0.5};
    void startMonitoring();
    bool isMonitoring() const { return isMonitoring_; }

    // Why the last read failed; none when it succeeded.
    const std::optional<std::string>& unreachable() const { return unreachable_; }
    // Whether the back end of the failed read is there but did not answer in time.
    bool stalled() const { return unreachable_ && reading_.stalled; }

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
    // Switches `service` on or off; switching one on stops the others first. The last word
    // wins: switching one on calls off every earlier switch-on still waiting, and a later
    // switch of the same one replaces the earlier. Each decision is taken holding the switch
    // lock, on a reading made under it: a monitoring manager asks for the lock without waiting
    // and decides once it holds it; one that does not monitor decides at once, its caller
    // holding the lock.
    void setActive(const std::shared_ptr<VPNService>& service, bool on);
    // Calls off a switch-on that did not come through: the waiting entry goes and the service
    // is stopped. Returns the back end's answer to the stop. For a manager that does not
    // monitor: its caller holds the switch lock.
    SwitchOutcome callOff(const std::shared_ptr<VPNService>& service);
    // The services other than `except` that are connected, connecting or disconnecting.
    std::vector<VPNService*> othersUp(const VPNService& except) const;

    // A switch asked for and not yet decided: it waits for the switch lock.
    struct Intent {
        std::shared_ptr<VPNService> service;
        bool on;
    };
    // The switches asked of this manager and not yet decided, in the order asked.
    const std::vector<Intent>& intents() const { return intents_; }
    // The service switched on and waiting for the others to go down, or none.
    const VPNService* waitingSwitchOn() const {
        return pending_ ? pending_->service.get() : nullptr;
    }

  private:
    // A switched-on service waiting for the others to go down.
    struct Pending {
        std::shared_ptr<VPNService> service;
        TimePoint since;
        // The others stopped for it, each asked once: one that ignores the stop is left as
        // the back end reports it.
        std::vector<std::string> stopped;
    };
    // Hands the back end's news, from whatever thread it comes, to the main loop, once for
    // all the news that arrived before the main loop got to it.
    struct Relay;

    // Makes the services those of a new reading, in its order: each configuration's own
    // object, or a new one for a configuration first read now, its status applied. Only a new
    // service takes the strings of its configuration; the others leave them to be read into
    // again. Returns whether the reading listed the same identifiers in the same order as the
    // one before; the list of services is then the one it was, changed in place.
    bool merge(std::vector<VPNConfiguration>& configurations);
    // Reads the back end into the services; false when it could not be read.
    bool read();
    // Takes `reading_` into the services; false when it says the back end could not be read.
    bool takeReading();
    // What follows a reading: the decision it makes due, and the change told.
    void afterReading(bool readable);
    // A background read's reading, asked for in `since` (an epoch_).
    void tookInBackground(VPNReading reading, std::uint64_t since);
    // Takes the switches asked for and what the waiting one needs; the switch lock is held.
    void decide();
    void switchOn(const std::shared_ptr<VPNService>& service);
    void switchOff(const std::shared_ptr<VPNService>& service);
    void settlePending();
    // Starts `service`, telling maintainers of a refusal.
    void start(VPNService& service);
    // Whether the waiting switch-on has something to do: another up that was not yet
    // stopped, or the others down, or the wait over.
    bool pendingIsDue() const;
    void callOffPending();
    void requestDecision();
    void lockGranted(const std::optional<std::string>& failure);
    // Tells of the change and, while monitoring, plans the next refresh: `next` from now, or
    // as what is happening asks.
    void announce(std::optional<Seconds> next = std::nullopt);
    void scheduleRefresh(Seconds after);
    // Refreshes `after` from now, or sooner if a refresh is planned sooner already.
    void refreshWithin(Seconds after);
    Seconds nextInterval() const;
    // Tells maintainers of a decision, when they asked for it.
    template <typename Say>
    void note(Say&& say) {
        if (monitor_) monitor_->log.note(DebugTopic::switching, std::forward<Say>(say));
    }

    ServiceContext context_;
    std::optional<MonitorContext> monitor_;
    std::optional<EventLoop::TimerID> timer_;
    TimePoint timerDue_{};
    bool menuIsOpen_ = false;
    std::optional<Pending> pending_;
    std::vector<Intent> intents_;
    bool awaitingLock_ = false;
    // Made with a monitor context: how the back end's news and the switch lock reach this
    // manager, or find it gone.
    std::shared_ptr<Relay> relay_;
    bool isMonitoring_ = false;
    std::optional<std::string> unreachable_;
    // The last reading, read into again by the next refresh while monitoring.
    VPNReading reading_;
    // Counts the readings taken in and the switches made without one: a background reading
    // asked for before the last of them is older than what the services show.
    std::uint64_t epoch_ = 0;
    // The uptime of the last reading taken in.
    std::optional<double> lastReadAt_;
    bool readingInBackground_ = false;
    // Whether no two services share an identifier; each then stands for its own.
    bool servicesHaveUniqueIDs_ = true;
};

}  // namespace keelbar
