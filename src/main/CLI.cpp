#include "main/CLI.h"

#include <algorithm>
#include <mutex>

#include "model/VPNManager.h"

namespace keelbar::CLI {

namespace {

constexpr Seconds deadlineAfter{60.0};
constexpr Seconds pollInterval{0.5};

void writeListing(const VPNManager& manager, std::ostream& out) {
    // Scripts parse the listing: its status words are the same in every language.
    const Untranslated english;
    std::string listing;
    for (const auto& service : manager.services) {
        listing += service->name;
        listing += '\t';
        listing += service->statusText(english);
        if (service->address) {
            listing += '\t';
            listing += *service->address;
        }
        listing += '\n';
    }
    out << listing;
}

std::string quoted(const std::string& name, const Translator& translator) {
    return translator.translate(
        // TRANSLATORS: a VPN's name in quotes, as lists of names show it.
        "\"%1\"", {name});
}

void writeNoMatch(const VPNManager& manager, const std::string& query, const Translator& translator,
                  std::ostream& err) {
    std::string names;
    for (std::size_t i = 0; i < manager.services.size(); ++i) {
        if (i > 0) names += ", ";
        names += quoted(manager.services[i]->name, translator);
    }
    err << translator.translate(
               // TRANSLATORS: %1 is what the user typed, %2 the list of every VPN's name in quotes.
               "No single VPN matches \"%1\". Available: %2", {query, names})
        << '\n';
}

void writeAmbiguous(const std::vector<std::shared_ptr<VPNService>>& services,
                    const std::string& query, const Translator& translator, std::ostream& err) {
    std::string names;
    for (std::size_t i = 0; i < services.size(); ++i) {
        if (i > 0) names += ", ";
        names += translator.translate(
            // TRANSLATORS: %1 is a VPN's name, %2 its identifier.
            "\"%1\" (%2)", {services[i]->name, services[i]->id()});
    }
    err << translator.translate(
               // TRANSLATORS: %1 is what the user typed, %2 the list of the VPNs of that name.
               "More than one VPN is named \"%1\": %2. Name one by its identifier.", {query, names})
        << '\n';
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
        SwitchLock& lock, const Translator& translator, std::ostream& out, std::ostream& err) {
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
        writeAmbiguous(found.ambiguous, query, translator, err);
        return noMatch;
    }
    auto service = std::move(found.service);
    if (!service) {
        writeNoMatch(manager, query, translator, err);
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
        err << (on ? translator.translate(
                         // TRANSLATORS: %1 is the VPN's name, %2 the reason the back end gave.
                         "keelbar: couldn’t connect \"%1\": %2", {service->name, *service->failure})
                   : translator.translate("keelbar: couldn’t disconnect \"%1\": %2",
                                          {service->name, *service->failure}))
            << '\n';
    }
    return targetHolds(*service, on) ? succeeded : failed;
}

}  // namespace keelbar::CLI
