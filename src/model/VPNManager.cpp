#include "model/VPNManager.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <unordered_map>
#include <utility>

#include "model/CaseInsensitive.h"

namespace keelbar {

namespace {

// A switched-on service waits at most this long for the others to go down.
constexpr Seconds longestWait{15.0};

constexpr Seconds busyInterval{1.0};
constexpr Seconds idleInterval{5.0};
constexpr Seconds afterNetworkChange{0.3};
constexpr Seconds afterSwitch{0.5};

bool isUp(const VPNService& service) {
    return service.status != VPNStatus::disconnected && service.status != VPNStatus::invalid;
}

// Whether no two of `services` share an identifier. The identifiers' hashes are sorted, and
// only those whose hashes meet are compared as text: a set of them would cost a node each.
bool haveUniqueIDs(const std::vector<std::shared_ptr<VPNService>>& services) {
    std::vector<std::pair<std::size_t, const std::string*>> hashed;
    hashed.reserve(services.size());
    for (const auto& service : services) {
        hashed.emplace_back(std::hash<std::string>{}(service->id()), &service->id());
    }
    std::sort(hashed.begin(), hashed.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto run = hashed.begin(); run != hashed.end();) {
        const auto end = std::find_if(run, hashed.end(),
                                      [&](const auto& item) { return item.first != run->first; });
        for (auto a = run; a != end; ++a) {
            for (auto b = std::next(a); b != end; ++b) {
                if (*a->second == *b->second) return false;
            }
        }
        run = end;
    }
    return true;
}

}  // namespace

struct VPNManager::Relay {
    // Main thread only; cleared when the manager goes.
    VPNManager* manager;
    std::atomic<bool> posted{false};
};

VPNManager::VPNManager(ServiceContext context) : context_(context) {}

VPNManager::VPNManager(ServiceContext context, MonitorContext monitor)
    : context_(context), monitor_(monitor), relay_(std::make_shared<Relay>()) {
    relay_->manager = this;
}

VPNManager::~VPNManager() {
    if (relay_) relay_->manager = nullptr;
    if (isMonitoring_) context_.backend.setChangeHandler(nullptr);
    if (monitor_ && timer_) monitor_->loop.cancel(*timer_);
}

void VPNManager::setMenuIsOpen(bool open) {
    menuIsOpen_ = open;
    if (isMonitoring_) scheduleRefresh(open ? busyInterval : idleInterval);
}

void VPNManager::refresh() {
    afterReading(read());
}

void VPNManager::afterReading(bool readable) {
    if (readable && (pendingIsDue() || !intents_.empty())) {
        if (monitor_) {
            requestDecision();
        } else {
            decide();
        }
    }
    announce();
}

void VPNManager::refreshInBackground() {
    assert(monitor_ && "only a manager given a monitor context reads in the background");
    if (readingInBackground_) return;
    if (lastReadAt_ && context_.clock.uptime() - *lastReadAt_ < freshReading.count()) return;
    readingInBackground_ = true;
    monitor_->reader.read([relay = relay_, since = epoch_](VPNReading reading) {
        if (relay->manager) relay->manager->tookInBackground(std::move(reading), since);
    });
}

void VPNManager::tookInBackground(VPNReading reading, std::uint64_t since) {
    readingInBackground_ = false;
    // A reading taken in since, and every decision made on it, is newer than this one.
    if (epoch_ != since) return;
    reading_ = std::move(reading);
    afterReading(takeReading());
}

bool VPNManager::read() {
    context_.backend.readInto(reading_);
    return takeReading();
}

bool VPNManager::takeReading() {
    ++epoch_;
    lastReadAt_ = context_.clock.uptime();
    if (unreachable_ != reading_.unreachable) {
        note([&] {
            return reading_.unreachable ? "the back end cannot be read: " + *reading_.unreachable
                                        : std::string("the back end can be read again");
        });
    }
    unreachable_ = reading_.unreachable;
    if (unreachable_) {
        // Nothing of the connections is known, and nothing is switched on the strength of a
        // failed read: the waiting switch-on is called off.
        for (const auto& service : services) service->forget();
        pending_.reset();
        return false;
    }
    const bool asBefore = merge(reading_.configurations);
    // A monitoring manager reads again within seconds, into this reading; one that a command
    // drives gives the reading's memory back at once, before looking at the new list.
    if (!isMonitoring_) reading_ = {};
    if (!asBefore) servicesHaveUniqueIDs_ = haveUniqueIDs(services);
    // A switch of a configuration that is gone is dropped.
    const auto listed = [&](const std::shared_ptr<VPNService>& service) {
        return serviceWithID(service->id()) == service;
    };
    if (pending_ && !listed(pending_->service)) {
        note([&] {
            return "the waiting switch-on of " + pending_->service->id() +
                   " is dropped: it is gone";
        });
        pending_.reset();
    }
    std::erase_if(intents_, [&](const Intent& intent) { return !listed(intent.service); });
    return true;
}

void VPNManager::decide() {
    for (const Intent& intent : std::exchange(intents_, {})) {
        if (intent.on) {
            switchOn(intent.service);
        } else {
            switchOff(intent.service);
        }
    }
    if (pending_) settlePending();
}

void VPNManager::switchOn(const std::shared_ptr<VPNService>& service) {
    if (pending_ && pending_->service != service) callOffPending();
    const std::vector<VPNService*> others = othersUp(*service);
    if (isUpOrComingUp(service->status)) {
        // On its way or up already: only the others go down.
        pending_.reset();
        service->isWaiting = false;
        for (VPNService* other : others) other->disconnect();
        return;
    }
    if (others.empty()) {
        pending_.reset();
        note([&] { return "nothing else is up: starting \"" + service->name + "\""; });
        start(*service);
        return;
    }
    if (!pending_) pending_ = Pending{service, context_.clock.now(), {}};
    note([&] { return "\"" + service->name + "\" waits for the others to go down"; });
    service->isWaiting = true;
}

void VPNManager::switchOff(const std::shared_ptr<VPNService>& service) {
    if (pending_ && pending_->service == service) pending_.reset();
    service->disconnect();
}

void VPNManager::settlePending() {
    Pending& pending = *pending_;
    // Whatever came up meanwhile, switched on by someone else, is stopped too: one VPN at a
    // time, whoever asked last. Each is asked once.
    for (VPNService* other : othersUp(*pending.service)) {
        if (std::find(pending.stopped.begin(), pending.stopped.end(), other->id()) !=
            pending.stopped.end()) {
            continue;
        }
        pending.stopped.push_back(other->id());
        note([&] {
            return "stopping \"" + other->name + "\" for \"" + pending.service->name + "\"";
        });
        other->disconnect();
    }
    const bool waitedLongEnough = context_.clock.now() - pending.since > longestWait;
    if (!othersUp(*pending.service).empty() && !waitedLongEnough) return;
    const auto service = std::move(pending.service);
    pending_.reset();
    note([&] {
        return (waitedLongEnough ? "waited 15 s: starting \""
                                 : "the others are down: starting \"") +
               service->name + "\"";
    });
    // One that came up meanwhile (started by someone else) is not started again.
    if (isUpOrComingUp(service->status)) {
        service->isWaiting = false;
    } else {
        start(*service);
    }
}

void VPNManager::start(VPNService& service) {
    service.connect();
    if (service.failure) {
        note([&] {
            return "the start of \"" + service.name + "\" was refused: " + *service.failure;
        });
    }
}

bool VPNManager::pendingIsDue() const {
    if (!pending_) return false;
    const std::vector<VPNService*> others = othersUp(*pending_->service);
    if (others.empty()) return true;
    const auto& stopped = pending_->stopped;
    const bool unstopped = std::any_of(others.begin(), others.end(), [&](VPNService* other) {
        return std::find(stopped.begin(), stopped.end(), other->id()) == stopped.end();
    });
    return unstopped || context_.clock.now() - pending_->since > longestWait;
}

void VPNManager::callOffPending() {
    note([&] {
        return "the waiting switch-on of \"" + pending_->service->name + "\" is called off";
    });
    pending_->service->isWaiting = false;
    pending_.reset();
}

void VPNManager::requestDecision() {
    if (awaitingLock_) return;
    awaitingLock_ = true;
    note([] { return std::string("asking for the switch lock"); });
    monitor_->switchLock.request(
        [relay = relay_, lock = &monitor_->switchLock](const std::optional<std::string>& failure) {
            if (relay && relay->manager) {
                relay->manager->lockGranted(failure);
            } else if (!failure) {
                lock->release();
            }
        });
}

void VPNManager::lockGranted(const std::optional<std::string>& failure) {
    awaitingLock_ = false;
    note([&] {
        return failure ? "the switch lock could not be had: " + *failure
                       : std::string("holding the switch lock: deciding on a new reading");
    });
    if (failure) {
        // Nothing is switched without the lock: what was asked for is called off, saying why.
        for (const Intent& intent : std::exchange(intents_, {})) {
            intent.service->refuse(intent.on, *failure);
        }
        if (pending_) {
            pending_->service->refuse(true, *failure);
            pending_.reset();
        }
        announce();
        return;
    }
    if (read()) {
        decide();
    } else {
        for (const Intent& intent : std::exchange(intents_, {})) {
            intent.service->refuse(intent.on, *unreachable_);
        }
    }
    monitor_->switchLock.release();
    announce(afterSwitch);
}

void VPNManager::announce(std::optional<Seconds> next) {
    if (onChange) onChange();
    if (isMonitoring_) scheduleRefresh(next ? *next : nextInterval());
}

bool VPNManager::merge(std::vector<VPNConfiguration>& configurations) {
    // The first service listed under an identifier keeps it, so a configuration keeps its
    // object from refresh to refresh. While the list reads as it did, each configuration's
    // service stands at its own place and is changed there; from the first difference on it
    // is looked up, never in place where two share an identifier.
    const auto takeIn = [](VPNService& service, const VPNConfiguration& entry) {
        if (service.name != entry.name) service.name = entry.name;
        service.apply(entry);
    };
    std::size_t inPlace = 0;
    if (servicesHaveUniqueIDs_) {
        const std::size_t common = std::min(configurations.size(), services.size());
        while (inPlace < common && services[inPlace]->id() == configurations[inPlace].id) {
            takeIn(*services[inPlace], configurations[inPlace]);
            ++inPlace;
        }
    }
    if (inPlace == configurations.size()) {
        const bool asBefore = inPlace == services.size();
        services.resize(inPlace);
        return asBefore;
    }

    std::unordered_map<std::string_view, std::shared_ptr<VPNService>> known;
    known.reserve(services.size());
    for (const auto& service : services) known.try_emplace(service->id(), service);
    services.resize(inPlace);
    services.reserve(configurations.size());
    for (std::size_t at = inPlace; at < configurations.size(); ++at) {
        VPNConfiguration& entry = configurations[at];
        if (const auto existing = known.find(entry.id); existing != known.end()) {
            takeIn(*existing->second, entry);
            services.push_back(existing->second);
        } else {
            auto service =
                std::make_shared<VPNService>(context_, std::move(entry.id), std::move(entry.name));
            service->apply(entry);
            services.push_back(std::move(service));
        }
    }
    return false;
}

Seconds VPNManager::nextInterval() const {
    if (menuIsOpen_ || pending_ || awaitingLock_ || !intents_.empty()) return busyInterval;
    const bool busy = std::any_of(services.begin(), services.end(),
                                  [](const auto& service) { return service->isBusy(); });
    return busy ? busyInterval : idleInterval;
}

void VPNManager::scheduleRefresh(Seconds after) {
    assert(monitor_);
    // One refresh is scheduled at a time: the new one replaces the one before.
    if (timer_) monitor_->loop.cancel(*timer_);
    timerDue_ = context_.clock.now() + after;
    timer_ = monitor_->loop.after(after, [this] {
        timer_.reset();
        refresh();
    });
}

void VPNManager::refreshWithin(Seconds after) {
    // A stream of changes never puts a refresh off.
    if (timer_ && timerDue_ <= context_.clock.now() + after) return;
    scheduleRefresh(after);
}

void VPNManager::startMonitoring() {
    assert(monitor_ && "only a manager given a monitor context can monitor");
    isMonitoring_ = true;
    // The back end's news is what it read: it is taken in at once, not after a delay.
    context_.backend.setChangeHandler([relay = relay_, loop = &monitor_->loop] {
        if (relay->posted.exchange(true)) return;
        loop->post([relay] {
            relay->posted = false;
            if (relay->manager) relay->manager->refresh();
        });
    });
    monitor_->changes.watch([this] { refreshWithin(afterNetworkChange); });
    refresh();
}

VPNManager::Lookup VPNManager::lookup(std::string_view query) const {
    if (auto byID = serviceWithID(query)) return {std::move(byID), {}};

    // Each rule in turn: its one match is the answer, several are ambiguous.
    const auto byRule = [&](auto&& matches) -> std::optional<Lookup> {
        std::vector<std::shared_ptr<VPNService>> found;
        for (const auto& service : services) {
            if (matches(service->name)) found.push_back(service);
        }
        if (found.empty()) return std::nullopt;
        if (found.size() == 1) return Lookup{found.front(), {}};
        return Lookup{nullptr, std::move(found)};
    };
    if (auto exact = byRule([&](const std::string& name) { return name == query; })) {
        return *exact;
    }
    const CaseInsensitive::Pattern pattern(query);
    if (auto equal = byRule([&](const std::string& name) { return pattern.equals(name); })) {
        return *equal;
    }
    if (auto containing =
            byRule([&](const std::string& name) { return pattern.isFoundIn(name); })) {
        if (containing->service) return *containing;
    }
    return {};
}

std::shared_ptr<VPNService> VPNManager::service(std::string_view matching) const {
    return lookup(matching).service;
}

std::shared_ptr<VPNService> VPNManager::serviceWithID(std::string_view id) const {
    // Identifiers are hexadecimal: either case names the same one.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    for (const auto& service : services) {
        const std::string& candidate = service->id();
        if (candidate.size() == id.size() &&
            std::equal(candidate.begin(), candidate.end(), id.begin(),
                       [&](char a, char b) { return lower(a) == lower(b); })) {
            return service;
        }
    }
    return nullptr;
}

void VPNManager::toggle(const std::shared_ptr<VPNService>& service) {
    setActive(service, !service->isActive());
}

std::vector<VPNService*> VPNManager::othersUp(const VPNService& except) const {
    std::vector<VPNService*> others;
    for (const auto& service : services) {
        if (service.get() != &except && isUp(*service)) others.push_back(service.get());
    }
    return others;
}

SwitchOutcome VPNManager::callOff(const std::shared_ptr<VPNService>& service) {
    if (pending_ && pending_->service == service) pending_.reset();
    ++epoch_;
    SwitchOutcome outcome = service->disconnect();
    if (onChange) onChange();
    return outcome;
}

void VPNManager::setActive(const std::shared_ptr<VPNService>& service, bool on) {
    if (!monitor_) {
        intents_ = {{service, on}};
        decide();
        announce(afterSwitch);
        return;
    }
    // The earlier word on this one, and every earlier switch-on, give way to this one.
    std::erase_if(intents_, [&](const Intent& intent) {
        const bool replaced = intent.service == service || (on && intent.on);
        if (replaced && intent.service != service) intent.service->isWaiting = false;
        return replaced;
    });
    intents_.push_back({service, on});
    note([&] {
        return std::string(on ? "switch on \"" : "switch off \"") + service->name + "\" asked";
    });
    if (on) {
        if (pending_ && pending_->service != service) callOffPending();
        if (service->status != VPNStatus::connected && service->status != VPNStatus::connecting) {
            service->isWaiting = true;
        }
    } else {
        if (pending_ && pending_->service == service) pending_.reset();
        service->isWaiting = false;
    }
    requestDecision();
    announce(afterSwitch);
}

}  // namespace keelbar
