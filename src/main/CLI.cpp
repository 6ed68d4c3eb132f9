#include "CLI.h"

#include <algorithm>

#include "VPNManager.h"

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
        std::ostream& out, std::ostream& err) {
    VPNManager manager(context);
    manager.refresh();
    if (command == "--list") {
        writeListing(manager, out);
        return 0;
    }

    const std::string query = joined(arguments);
    const auto service = manager.service(query);
    if (!service) {
        writeNoMatch(manager, query, err);
        return 2;
    }

    const bool on = command == "--connect" || (command == "--toggle" && !service->isActive());
    if (!targetHolds(*service, on)) {
        manager.setActive(service, on);
        const TimePoint deadline = context.clock.now() + deadlineAfter;
        for (;;) {
            if (on && (service->status == VPNStatus::connected || service->lastAttemptFailed))
                break;
            if (!on && targetHolds(*service, on)) break;
            if (!(context.clock.now() < deadline)) break;
            context.clock.sleep(pollInterval);
            manager.refresh();
        }
    }
    writeListing(manager, out);
    return targetHolds(*service, on) ? 0 : 1;
}

}  // namespace keelbar::CLI
