#include "main/CLI.h"

#include <algorithm>
#include <mutex>

#include "model/VPNManager.h"

namespace keelbar::CLI {

namespace {

constexpr Seconds deadlineAfter{60.0};
constexpr Seconds pollInterval{0.5};

void writeListing(const VPNManager& manager, std::ostream& out) {
    std::string listing;
    for (const auto& service : manager.services) {
        listing += service->name;
        listing += '\t';
        listing += service->statusText();
        if (service->address) {
            listing += '\t';
            listing += *service->address;
        }
        listing += '\n';
    }
    out << listing;
}

void writeNoMatch(const VPNManager& manager, const std::string& query, std::ostream& err) {
    std::string message = "No single VPN matches \"" + query + "\". Available: ";
    for (std::size_t i = 0; i < manager.services.size(); ++i) {
        if (i > 0) message += ", ";
        message += '"' + manager.services[i]->name + '"';
    }
    message += '\n';
    err << message;
}

void writeAmbiguous(const std::vector<std::shared_ptr<VPNService>>& services,
                    const std::string& query, std::ostream& err) {
    std::string message = "More than one VPN is named \"" + query + "\": ";
    for (std::size_t i = 0; i < services.size(); ++i) {
        if (i > 0) message += ", ";
        message += '"' + services[i]->name + "\" (" + services[i]->id() + ')';
    }
    message += ". Name one by its identifier.\n";
    err << message;
}

void writeUnreachable(const std::string& reason, std::ostream& err) {
    err << "keelbar: " + reason + "\n";
}

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) text += ' ';
        text += words[i];
    }
    return text;
}

bool targetHolds(const VPNService& service, bool on) {
    if (on) return service.status == VPNStatus::connected;
    return service.status == VPNStatus::disconnected && !service.isWaiting;
}

}  // namespace

bool isCommand(std::string_view word) {
    return std::find(commands.begin(), commands.end(), word) != commands.end();
}

int run(std::string_view command, const std::vector<std::string>& arguments, ServiceContext context,
        SwitchLock& lock, std::ostream& out, std::ostream& err) {
    VPNManager manager(context);
    if (command == "--list") {
        manager.refresh();
        if (const auto& reason = manager.unreachable()) {
            writeUnreachable(*reason, err);
            return unreachable;
        }
        writeListing(manager, out);
        return succeeded;
    }

    const std::string query = joined(arguments);
    std::unique_lock held(lock);
    manager.refresh();
    if (const auto& reason = manager.unreachable()) {
        writeUnreachable(*reason, err);
        return unreachable;
    }
    VPNManager::Lookup found = manager.lookup(query);
    if (!found.ambiguous.empty()) {
        writeAmbiguous(found.ambiguous, query, err);
        return noMatch;
    }
    auto service = std::move(found.service);
    if (!service) {
        writeNoMatch(manager, query, err);
        return noMatch;
    }

    const bool on = command == "--connect" || (command == "--toggle" && !service->isActive());
    // Switching on one that is up still stops the others: one VPN at a time.
    if (!targetHolds(*service, on) || (on && !manager.othersUp(*service).empty())) {
        manager.setActive(service, on);
        held.unlock();
        const TimePoint deadline = context.clock.now() + deadlineAfter;
        for (;;) {
            if (manager.unreachable()) break;
            if (on && (service->status == VPNStatus::connected || service->lastAttemptFailed))
                break;
            if (!on && (targetHolds(*service, on) || service->failure)) break;
            const TimePoint now = context.clock.now();
            if (!(now < deadline)) break;
            context.backend.waitForChange(std::min(pollInterval, Seconds(deadline - now)));
            held.lock();
            manager.refresh();
            held.unlock();
            // The service is looked up again, so that no object the manager let go of can
            // hide the outcome.
            if (auto again = manager.serviceWithID(service->id())) service = std::move(again);
        }
    }
    if (held.owns_lock()) held.unlock();
    writeListing(manager, out);
    if (const auto& reason = manager.unreachable()) {
        writeUnreachable(*reason, err);
        return unreachable;
    }
    if (service->failure) {
        err << "keelbar: couldn’t " << (on ? "connect" : "disconnect") << " \"" << service->name
            << "\": " << *service->failure << "\n";
    }
    return targetHolds(*service, on) ? succeeded : failed;
}

}  // namespace keelbar::CLI
