#include "main/CLI.h"

#include <algorithm>
#include <optional>

#include "main/JSONListing.h"
#include "main/ListingWriter.h"
#include "model/Escaping.h"
#include "model/SecretPromptTexts.h"
#include "model/ShownStatus.h"
#include "model/VPNManager.h"

namespace keelbar::CLI {

namespace {

constexpr Seconds deadlineAfter{60.0};
constexpr Seconds pollInterval{0.5};
// How long a command out of time waits for the lock to call its start off.
constexpr Seconds callOffWait{2.0};

void writeListing(const VPNManager& manager, Output& out) {
    // Scripts parse the listing: its status words are the same in every language.
    const Untranslated english;
    ListingWriter listing(out);
    for (const auto& service : manager.services) {
        listing.line(service->name, service->statusText(english), service->address);
    }
}

// Writes one line of a message to standard error. Its values came from outside (names,
// reasons, what the user typed): the line is escaped as a whole, once, so that none of them
// reaches the terminal as a control or breaks the line.
void tell(Output& err, const std::string& line) {
    err.write(Escaping::escaped(line) + '\n');
}

void writeUnreachable(const std::string& reason, Output& err) {
    tell(err, "keelbar: " + reason);
}

// The listing of every configuration as the back end reads it, each line written as its
// configuration is read: a command that switches nothing needs no services, so none is made
// and no configuration is kept. Each line shows what a service would after taking in that one
// reading.
int list(ServiceContext context, Output& out, Output& err) {
    const Untranslated english;
    ListingWriter listing(out);
    const auto reason = context.backend.readEach([&](const VPNConfiguration& read) {
        listing.line(read.name, ShownStatus::ofReading(read).text(english, context.clock),
                     read.address);
    });
    if (reason) {
        writeUnreachable(*reason, err);
        return unreachable;
    }
    return succeeded;
}

void writeJSONListing(const VPNManager& manager, Output& out) {
    std::string listing;
    for (const auto& service : manager.services) listing += JSONListing::line(*service);
    out.write(listing);
}

std::string quoted(const std::string& name, const Translator& translator) {
    return translator.translate(
        // TRANSLATORS: a VPN's name in quotes, as lists of names show it.
        "\"%1\"", {name});
}

void writeNoMatch(const VPNManager& manager, const std::string& query, const Translator& translator,
                  Output& err) {
    std::string names;
    for (std::size_t i = 0; i < manager.services.size(); ++i) {
        if (i > 0) names += ", ";
        names += quoted(manager.services[i]->name, translator);
    }
    const std::string message = translator.translate(
        // TRANSLATORS: %1 is what the user typed, %2 the list of every VPN's name in quotes.
        "No single VPN matches \"%1\". Available: %2", {query, names});
    tell(err, message);
}

void writeAmbiguous(const std::vector<std::shared_ptr<VPNService>>& services,
                    const std::string& query, const Translator& translator, Output& err) {
    std::string names;
    for (std::size_t i = 0; i < services.size(); ++i) {
        if (i > 0) names += ", ";
        names += translator.translate(
            // TRANSLATORS: %1 is a VPN's name, %2 its identifier.
            "\"%1\" (%2)", {services[i]->name, services[i]->id()});
    }
    const std::string message = translator.translate(
        // TRANSLATORS: %1 is what the user typed, %2 the list of the VPNs of that name.
        "More than one VPN is named \"%1\": %2. Name one by its identifier.", {query, names});
    tell(err, message);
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

// Holds the switch lock from when it was taken until it is let go or the scope ends.
class HeldLock {
  public:
    HeldLock(SwitchLock& lock, DebugLog& log) : lock_(lock), log_(log) {}
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    // Takes the lock within `atMost`; none once held, else why not.
    std::optional<std::string> take(Seconds atMost) {
        auto failure = lock_.lock(atMost);
        held_ = !failure;
        if (failure) {
            log_.note(DebugTopic::lock,
                      [&] { return "the switch lock could not be had: " + *failure; });
        }
        return failure;
    }
    void release() {
        if (held_) lock_.unlock();
        held_ = false;
    }

  private:
    SwitchLock& lock_;
    DebugLog& log_;
    bool held_ = false;
};

// Why a switch that did not end as asked did not, on one line: what the back end reported,
// or what this command saw.
std::string whyNot(const VPNManager& manager, const VPNService& service, bool on, bool sawUnderWay,
                   bool timedOut, const SwitchOutcome& calledOff, const Translator& translator) {
    // Down again after it was under way, with another up: another switch took over.
    if (on && !timedOut && sawUnderWay) {
        for (const auto& other : manager.services) {
            if (other.get() != &service && isUpOrComingUp(other->status)) {
                return translator.translate(
                    // TRANSLATORS: %1 and %2 are VPN names.
                    "keelbar: \"%1\" was switched off by another switch to \"%2\"",
                    {service.name, other->name});
            }
        }
    }
    if (service.failure && !(on && timedOut)) {
        return on ? translator.translate(
                        // TRANSLATORS: %1 is the VPN's name, %2 the reason the back end gave.
                        "keelbar: couldn’t connect \"%1\": %2", {service.name, *service.failure})
                  : translator.translate("keelbar: couldn’t disconnect \"%1\": %2",
                                         {service.name, *service.failure});
    }
    if (on && !timedOut && sawUnderWay) {
        return translator.translate(
            "keelbar: couldn’t connect \"%1\": it was reported disconnected after the start, "
            "with no reason given",
            {service.name});
    }
    if (on) {
        if (calledOff.confirmed) {
            return translator.translate(
                "keelbar: \"%1\" did not connect within 60 s; the attempt was called off",
                {service.name});
        }
        if (calledOff.refusal) {
            return translator.translate(
                // TRANSLATORS: %2 is why the attempt could not be called off.
                "keelbar: \"%1\" did not connect within 60 s, and the attempt could not be "
                "called off (%2); it may still come up",
                {service.name, *calledOff.refusal});
        }
        return translator.translate(
            "keelbar: \"%1\" did not connect within 60 s; it may still come up", {service.name});
    }
    return translator.translate("keelbar: \"%1\" did not disconnect within 60 s; it reads %2",
                                {service.name, service.statusText(translator)});
}

}  // namespace

bool isCommand(std::string_view word) {
    return std::find(commands.begin(), commands.end(), word) != commands.end();
}

int run(std::string_view command, const std::vector<std::string>& arguments, ServiceContext context,
        SwitchLock& lock, const Translator& translator, Output& out, Output& err, DebugLog& log,
        const std::function<std::optional<std::string>()>& secretsNotAsked) {
    if (command == "--list") return list(context, out, err);
    VPNManager manager(context);
    if (command == "--list-json") {
        manager.refresh();
        if (const auto& reason = manager.unreachable()) {
            writeUnreachable(*reason, err);
            return unreachable;
        }
        writeJSONListing(manager, out);
        return succeeded;
    }

    const std::string query = joined(arguments);
    const TimePoint deadline = context.clock.now() + deadlineAfter;
    const auto left = [&] { return std::max(Seconds(0), Seconds(deadline - context.clock.now())); };
    HeldLock held(lock, log);
    if (const auto failure = held.take(deadlineAfter)) {
        tell(err, "keelbar: " + *failure);
        return failed;
    }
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
    log.note(DebugTopic::switching, [&] {
        return std::string(on ? "switching \"" : "switching off \"") + service->name +
               "\", which reads " + service->statusText(Untranslated());
    });
    bool sawUnderWay = false;
    bool timedOut = false;
    SwitchOutcome calledOff;
    // Switching on one that is up still stops the others: one VPN at a time.
    if (!targetHolds(*service, on) || (on && !manager.othersUp(*service).empty())) {
        manager.setActive(service, on);
        held.release();
        for (;;) {
            // One that does not answer for a while may still answer within the time left.
            if (manager.unreachable() && !manager.stalled()) break;
            if (on && service->status == VPNStatus::connecting) sawUnderWay = true;
            if (on && (service->status == VPNStatus::connected || service->lastAttemptFailed)) {
                break;
            }
            // Down again after it was under way, or taken down by another switch: the outcome.
            if (on && sawUnderWay && !service->isWaiting &&
                (service->status == VPNStatus::disconnected ||
                 service->status == VPNStatus::disconnecting)) {
                break;
            }
            if (!on && (targetHolds(*service, on) || service->failure)) break;
            if (left() <= Seconds(0)) {
                log.note(DebugTopic::switching, [&] {
                    return "out of time: \"" + service->name + "\" reads " +
                           service->statusText(Untranslated());
                });
                timedOut = true;
                break;
            }
            context.backend.waitForChange(std::min(pollInterval, left()));
            if (const auto failure = held.take(left())) {
                writeListing(manager, out);
                tell(err, "keelbar: " + *failure);
                return failed;
            }
            manager.refresh();
            held.release();
            // The service is looked up again, so that no object the manager let go of can
            // hide the outcome.
            if (auto again = manager.serviceWithID(service->id())) service = std::move(again);
        }
    }
    if (timedOut && on && !manager.unreachable() && !held.take(callOffWait)) {
        // A start this command made is called off, so that nothing comes up after the
        // failure was told.
        calledOff = manager.callOff(service);
        log.note(DebugTopic::switching, [&] {
            return "the start of \"" + service->name + "\" called off: " +
                   (calledOff.refusal     ? "refused, " + *calledOff.refusal
                    : calledOff.confirmed ? std::string("done")
                                          : std::string("passed on"));
        });
        manager.refresh();
        if (auto again = manager.serviceWithID(service->id())) service = std::move(again);
    }
    held.release();
    // Nothing is listed of a back end that cannot be read.
    if (const auto& reason = manager.unreachable()) {
        writeUnreachable(*reason, err);
        return unreachable;
    }
    writeListing(manager, out);
    if (targetHolds(*service, on)) return succeeded;
    if (const auto profile = secretsNotAsked ? secretsNotAsked() : std::nullopt) {
        tell(err, secretsNotAskedText(*profile, translator));
        return failed;
    }
    tell(err, whyNot(manager, *service, on, sawUnderWay, timedOut, calledOff, translator));
    return failed;
}

}  // namespace keelbar::CLI
